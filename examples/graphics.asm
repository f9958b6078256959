\ Graphics demo: string art in the Atom's four-colour mode D, 128 x 192
\ pixels from 8000-97FF.  Two families of lines sweep out curves in cyan
\ and magenta inside a white frame; any key draws the picture again with
\ the colours turned on by one.
\
\ Run, from the top of the source tree after the build:
\     build/bin/vandor -i build/examples/graphics.hex DEMO
\ (the profile DEMO starts at 2900)

        .INCLUDE "atom.inc"

X0      .EQU #A0        \ the line: from (X0, Y0) to (X1, Y1) in COLOUR
Y0      .EQU #A1
X1      .EQU #A2
Y1      .EQU #A3
COLOUR  .EQU #A4
DX      .EQU #A5        \ Bresenham: the two distances, steps and the error
DY      .EQU #A6
SX      .EQU #A7
SY      .EQU #A8
ERR     .EQU #A9
COUNT   .EQU #AA
STEP    .EQU #AB        \ which line of a family
TURN    .EQU #AC        \ added to every colour but black

        .ORG #2900
        .MODULE MAIN
START   LDX @#FF
        TXS
        CLD
        LDA @0
        STA TURN
        STA SCREENS             \ show the Atom screen
        LDA @#D0                \ port A bits 7-4 = 1101: mode D
        STA VMODE
        STA PPIA
_AGAIN  JSR CLEAR
        JSR FRAME
        JSR STRINGS
        JSR GETKEY
        LDX TURN                \ 0, 1, 2, 0, ...
        INX
        CPX @3
        BNE _TURNED
        LDX @0
_TURNED STX TURN
        JMP _AGAIN

\ Colour 1-3 in A, turned by TURN (0-2), into COLOUR.
        .MODULE PAINT
PAINT   CLC
        ADC TURN
        CMP @4
        BCC _DONE
        SBC @3                  \ keep it in 1-3
_DONE   STA COLOUR
        RTS

        .MODULE CLEAR
CLEAR   LDA @VIDEO&#FF
        STA PTR
        LDA @VIDEO>>8
        STA PTR+1
        LDA @0
        TAY
_FILL   STA (PTR),Y
        INY
        BNE _FILL
        INC PTR+1
        LDX PTR+1
        CPX @#98
        BNE _FILL
        RTS

\ The white frame round the edge of the picture.
        .MODULE FRAME
FRAME   LDA @3
        JSR PAINT
        LDX @0
_SIDE   LDA CORNERS,X
        STA X0
        LDA CORNERS+1,X
        STA Y0
        LDA CORNERS+2,X
        STA X1
        LDA CORNERS+3,X
        STA Y1
        TXA
        PHA
        JSR LINE
        PLA
        CLC
        ADC @2
        TAX
        CPX @8
        BNE _SIDE
        RTS
CORNERS .BYTE 0, 0, 127, 0, 127, 191, 0, 191, 0, 0

\ Sixteen lines from the top edge to the left edge (cyan) and sixteen from
\ the bottom edge to the right edge (magenta); their envelopes are curves.
        .MODULE STRINGS
STRINGS LDA @0
        STA STEP
_NEXT   LDA @1
        JSR PAINT
        LDA STEP                \ (8i + 4, 0) to (0, 186 - 12i)
        ASL A
        ASL A
        ASL A
        ORA @4
        STA X0
        LDA @0
        STA Y0
        STA X1
        JSR TWELVE
        STA TEMP
        LDA @186
        SEC
        SBC TEMP
        STA Y1
        JSR LINE
        LDA @2
        JSR PAINT
        LDA STEP                \ (123 - 8i, 191) to (127, 5 + 12i)
        ASL A
        ASL A
        ASL A
        STA TEMP
        LDA @123
        SEC
        SBC TEMP
        STA X0
        LDA @191
        STA Y0
        LDA @127
        STA X1
        JSR TWELVE
        CLC
        ADC @5
        STA Y1
        JSR LINE
        INC STEP
        LDA STEP
        CMP @16
        BNE _NEXT
        RTS

\ 12 * STEP in A.
TWELVE  LDA STEP
        ASL A
        ASL A
        STA TEMP2               \ 4i
        ASL A
        CLC
        ADC TEMP2               \ 8i + 4i
        RTS

\ Bresenham's line from (X0, Y0) to (X1, Y1).  Coordinates are below 256,
\ so the distances and the error fit in a byte: the error runs from 0 to the
\ long distance, and a borrow on subtracting the short one means a step
\ across.
        .MODULE LINE
LINE    LDX @1
        LDA X1
        SEC
        SBC X0
        BCS _XPOS
        EOR @#FF                \ negate: |X1 - X0|
        ADC @1
        LDX @#FF
_XPOS   STA DX
        STX SX
        LDX @1
        LDA Y1
        SEC
        SBC Y0
        BCS _YPOS
        EOR @#FF
        ADC @1
        LDX @#FF
_YPOS   STA DY
        STX SY
        CMP DX
        BCS _STEEP
        LDA DX                  \ mostly across: one pixel for every x
        STA COUNT
        LSR A
        STA ERR
_FLAT   JSR PLOT
        LDA COUNT
        BEQ _DONE
        DEC COUNT
        LDA X0
        CLC
        ADC SX
        STA X0
        LDA ERR
        SEC
        SBC DY
        STA ERR
        BCS _FLAT
        ADC DX
        STA ERR
        LDA Y0
        CLC
        ADC SY
        STA Y0
        JMP _FLAT
_STEEP  LDA DY                  \ mostly down: one pixel for every y
        STA COUNT
        LSR A
        STA ERR
_TALL   JSR PLOT
        LDA COUNT
        BEQ _DONE
        DEC COUNT
        LDA Y0
        CLC
        ADC SY
        STA Y0
        LDA ERR
        SEC
        SBC DX
        STA ERR
        BCS _TALL
        ADC DY
        STA ERR
        LDA X0
        CLC
        ADC SX
        STA X0
        JMP _TALL
_DONE   RTS

\ One pixel at (X0, Y0) in COLOUR.  Rows are 32 bytes, four pixels a byte
\ with the leftmost in bits 7-6: the byte is 8000 + 32 y + x / 4.
        .MODULE PLOT
PLOT    LDA Y0
        LSR A
        LSR A
        LSR A
        CLC
        ADC @VIDEO>>8
        STA PTR+1
        LDA Y0
        ASL A
        ASL A
        ASL A
        ASL A
        ASL A
        STA PTR
        LDA X0
        LSR A
        LSR A
        ORA PTR
        STA PTR
        LDA X0
        AND @3
        TAX
        LDY COLOUR
        LDA PATTERN,Y
        AND MASKS,X             \ the colour's two bits at the pixel
        STA TEMP
        LDA MASKS,X
        EOR @#FF
        LDY @0
        AND (PTR),Y             \ the other three pixels of the byte
        ORA TEMP
        STA (PTR),Y
        RTS
MASKS   .BYTE #C0, #30, #0C, #03
PATTERN .BYTE #00, #55, #AA, #FF

        .INCLUDE "keyboard.inc"
        .END
