\ A sample that shows each kind of token the editor files colour.  It
\ assembles with plex:  plex -65 editors/sample.asm /tmp/sample.hex
        .TITLE "Token sample"
        .MODULE SAMPLE
SCREEN  .EQU #8000              \ a label, a directive, a hexadecimal number
COUNT   = 10                    \ the = form of EQU
MASK    .EQU %00001111          \ binary
OCTAL   .EQU $17                \ octal
BIG     .EQU 0FFH+12D+101B+17Q  \ suffixed numbers
        .ORG #2900
START:  LDX @COUNT              \ @ marks the immediate operand
_LOOP   LDA MESSAGE-1,X ; STA SCREEN-1,X   \ two statements on one line
        DEX
        BNE _LOOP
        LDA @'A'                \ a character
        AND @MASK&#FF
        RTS
MESSAGE .TEXT "HELLO\tATOM"     \ a string with an escape
        .BYTE 1,2,"AB",0
        .WORD START,*+2         \ * is the location counter
        .END
