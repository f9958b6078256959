\ Sound demo: Morse code on the Atom's speaker.  It sends VANDOR ATOM and
\ then every letter typed, writing each letter and its dots and dashes on
\ the screen as it sounds them.  The tone is switched by bit 0 of B003 (an
\ 8255 bit set/reset of port C bit 2, the speaker line): 05 on, 04 off.
\ The timing is by loops for a 1 MHz Atom: run vandor with --speed=1 to
\ hear the code at its real pace.
\
\ Run, from the top of the source tree after the build:
\     build/bin/vandor --speed=1 -i build/examples/morse.hex DEMO
\ (the profile DEMO starts at 2900)

        .INCLUDE "atom.inc"

OUT     .EQU #A0        \ 2 bytes: where the next letter is written
CODE    .EQU #A2        \ the letter's elements, lowest first, above a 1 bit
SENT    .EQU #A3        \ letters sent so far
AREA    .EQU 4*32+VIDEO \ rows 4-12 show what was sent
AREAEND .EQU 13*32+VIDEO
UNIT    .EQU 60         \ one dot, about 80 ms at 1 MHz

        .ORG #2900
        .MODULE MAIN
START   LDX @#FF
        TXS
        CLD
        LDA @0
        STA SENT
        STA VMODE
        STA PPIA                \ text mode
        STA SCREENS             \ show the Atom screen
        JSR TITLE
        LDX @0
_MESSAGE LDA MESSAGE,X
        BEQ _TYPED
        TXA
        PHA
        LDA MESSAGE,X
        JSR SEND
        PLA
        TAX
        INX
        BNE _MESSAGE
_TYPED  JSR GETKEY              \ then whatever is typed
        JSR SEND
        JMP _TYPED

MESSAGE .TEXT "VANDOR ATOM"
        .BYTE 0

\ Send the character in A: a letter, or a space between words; any other
\ key is left alone.
        .MODULE SEND
SEND    CMP @' '
        BEQ _SPACE
        CMP @'A'
        BCC _DONE
        CMP @'Z'+1
        BCS _DONE
        PHA
        JSR ROOM
        PLA
        PHA
        AND @#1F                \ the letter on the screen, then =
        JSR PUT
        LDA @'='
        JSR PUT
        PLA
        TAX
        LDA MORSE-'A',X
        STA CODE
_ELEMENT LDA CODE
        CMP @1
        BEQ _LETTER             \ only the marker bit is left
        LSR CODE
        BCS _DASH
        LDA @'.'
        JSR PUT
        LDA @UNIT
        BNE _SOUND
_DASH   LDA @'-'
        JSR PUT
        LDA @3*UNIT
_SOUND  JSR TONE
        LDA @UNIT               \ the gap inside a letter
        JSR DELAY
        JMP _ELEMENT
_LETTER LDA @' '
        JSR PUT
        INC SENT
        LDA @2*UNIT             \ with the gap above, three units between letters
        JMP DELAY
_SPACE  JSR ROOM
        LDA @'/'
        JSR PUT
        LDA @' '
        JSR PUT
        LDA @4*UNIT             \ seven units between words
        JMP DELAY
_DONE   RTS

\ The tone for A delay units.
        .MODULE TONE
TONE    PHA
        LDA @#05                \ set port C bit 2: the speaker on
        STA PPICTL
        PLA
        JSR DELAY
        LDA @#04                \ clear it again
        STA PPICTL
        RTS

\ A screen code at OUT, which moves on.
        .MODULE PUT
PUT     LDY @0
        STA (OUT),Y
        INC OUT
        BNE _DONE
        INC OUT+1
_DONE   RTS

\ Room for one letter, up to seven cells such as B=-...: on the next row
\ when this one is too full, and the area afresh when it is at its end.
        .MODULE ROOM
ROOM    LDA OUT
        AND @31
        CMP @32-7+1
        BCC _AREA
        LDA OUT                 \ to the start of the next row
        ORA @31
        CLC
        ADC @1
        STA OUT
        BCC _AREA
        INC OUT+1
_AREA   LDA OUT
        CMP @AREAEND&#FF
        LDA OUT+1
        SBC @AREAEND>>8
        BCC _DONE
        LDX @0
        LDA @' '
_PAGE   STA AREA,X              \ the first 256 cells
        INX
        BNE _PAGE
        LDX @AREAEND-AREA-#100
_REST   DEX                     \ and the rest
        STA AREA+#100,X
        BNE _REST
        LDA @AREA&#FF
        STA OUT
        LDA @AREA>>8
        STA OUT+1
_DONE   RTS

        .MODULE TITLE
TITLE   LDX @0
        LDA @' '
_CLEAR  STA VIDEO,X
        STA VIDEO+#100,X
        INX
        BNE _CLEAR
        LDX @31
_COPY   LDA TEXTS,X             \ title (inverse), row 2 and row 14
        AND @#3F
        ORA @#80
        STA VIDEO,X
        LDA TEXTS+32,X
        AND @#3F
        STA 2*32+VIDEO,X
        LDA TEXTS+64,X
        AND @#3F
        STA 14*32+VIDEO,X
        DEX
        BPL _COPY
        LDA @AREA&#FF
        STA OUT
        LDA @AREA>>8
        STA OUT+1
        RTS

TEXTS   .TEXT "     MORSE CODE ON THE SPEAKER  "
        .TEXT "SENDING, THEN WHAT YOU TYPE:    "
        .TEXT "B003 BIT 0 SWITCHES THE TONE    "

\ A to Z: the elements from the first, 0 a dot and 1 a dash, over a 1 bit
\ that marks the end.
MORSE   .BYTE %110, %10001, %10101, %1001, %10, %10100, %1011, %10000, %100
        .BYTE %11110, %1101, %10010, %111, %101, %1111, %10110, %11011, %1010
        .BYTE %1000, %11, %1100, %11000, %1110, %11001, %11101, %10011

        .INCLUDE "keyboard.inc"
        .END
