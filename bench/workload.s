; The CPU-bound workload that vandor and sim65 both run: each round fills a
; 4 KB buffer from an 8-bit LFSR through (ptr),Y stores, then runs a bitwise
; CRC-16 (CCITT) over it, one JSR per byte, and adds the bytes into a 16-bit
; sum.  Assembled twice: for sim65 (-t sim6502, main returns the CRC's low
; byte as exit status) and with VANDOR defined as a raw image at 0200 that
; ends in a jump to itself.  Only plain RAM is touched (0000-09FF, 3000-3FFF).
        .setcpu "6502"

ROUNDS  = 640
BUFFER  = $3000
PAGES   = 16

ptr     = $F0           ; 2 bytes
crc     = $F2           ; 2 bytes, high byte at crc+1
sum     = $F4           ; 2 bytes
seed    = $F6
count   = $F8           ; 2 bytes

        .export _main
        .segment "CODE"

_main:
        cld
        lda #0
        sta sum
        sta sum+1
        lda #$FF
        sta crc
        sta crc+1
        lda #1
        sta seed
        lda #<ROUNDS
        sta count
        lda #>ROUNDS
        sta count+1
next_round:
        jsr fill
        jsr checksum
        lda count
        bne :+
        dec count+1
:       dec count
        lda count
        ora count+1
        bne next_round
.ifdef VANDOR
finish: jmp finish
.else
        lda crc
        ldx #0
        rts
.endif

fill:   lda #<BUFFER
        sta ptr
        lda #>BUFFER
        sta ptr+1
        ldx #PAGES
        ldy #0
        lda seed
@loop:  asl a
        bcc @keep
        eor #$1D
@keep:  sta (ptr),y
        iny
        bne @loop
        inc ptr+1
        dex
        bne @loop
        sta seed
        rts

checksum:
        lda #<BUFFER
        sta ptr
        lda #>BUFFER
        sta ptr+1
        ldx #PAGES
        ldy #0
@loop:  lda (ptr),y
        pha
        jsr crc_byte
        pla
        clc
        adc sum
        sta sum
        bcc @nocarry
        inc sum+1
@nocarry:
        iny
        bne @loop
        inc ptr+1
        dex
        bne @loop
        rts

; crc := crc-16/ccitt step over the byte in A; X is kept.
crc_byte:
        eor crc+1
        sta crc+1
        txa
        pha
        ldx #8
@bit:   asl crc
        rol crc+1
        bcc @next
        lda crc+1
        eor #$10
        sta crc+1
        lda crc
        eor #$21
        sta crc
@next:  dex
        bne @bit
        pla
        tax
        rts
