\ Keyboard-matrix viewer: the Atom's ten keyboard rows and six columns as a
\ live grid on the text screen.  Each cell shows its key (a block for RETURN,
\ DELETE, ESC, COPY, LOCK and the arrows), in inverse video while the key is
\ down; beside every row the byte read from B001 for it, and below the grid
\ the SHIFT and CTRL lines of B001 and the REPT line of B002.
\
\ Run, from the top of the source tree after the build:
\     build/bin/vandor -i build/examples/matrix.hex DEMO
\ (the profile DEMO starts at 2900)

        .INCLUDE "atom.inc"

ROW     .EQU #A0        \ the row being read, 0-9
BITS    .EQU #A1        \ its byte from B001, shifted as the columns are drawn
ANYMOD  .EQU #A2        \ all ten B001 bytes ANDed: SHIFT and CTRL seen on any row
GRID    .EQU 3*32+VIDEO \ row 0 of the matrix is on screen row 3

        .ORG #2900
        .MODULE MAIN
START   LDX @#FF
        TXS
        CLD
        LDA @0
        STA VMODE
        STA PPIA                \ text mode
        STA SCREENS             \ show the Atom screen
        JSR TITLE
_SCAN   LDA @#FF
        STA ANYMOD
        LDA @0
        STA ROW
_ROW    JSR SHOWROW
        INC ROW
        LDA ROW
        CMP @10
        BNE _ROW
        JSR SHOWMOD
        JMP _SCAN

\ Read one row and draw it: the six cells, then the byte in hex.
        .MODULE SHOWROW
SHOWROW LDA ROW
        STA PPIA                \ select the row
        LDA PPIB                \ and read its columns
        STA BITS
        AND ANYMOD
        STA ANYMOD
        LDA ROW                 \ PTR = GRID + 32 * ROW
        LSR A
        LSR A
        LSR A
        STA PTR+1
        LDA ROW
        ASL A
        ASL A
        ASL A
        ASL A
        ASL A
        CLC
        ADC @GRID&#FF
        STA PTR
        LDA PTR+1
        ADC @GRID>>8
        STA PTR+1
        LDA ROW                 \ X = the first of its six keys
        ASL A
        STA TEMP
        ASL A
        ADC TEMP
        TAX
        LDY @1                  \ the row number
        LDA ROW
        ORA @'0'
        STA (PTR),Y
        LDY @5                  \ the cells are at screen columns 5, 7 ... 15
_CELL   LDA KEYS,X
        BNE _KEY
        LDA @'.'                \ no key in this place of the matrix
        BNE _SHOW
_KEY    CMP @#7F
        BEQ _BLOCK
        CMP @' '
        BCS _CHAR
_BLOCK  LDA @#7F                \ a semigraphic block for the keys without a glyph
        BNE _MARK
_CHAR   JSR ATOMCODE
_SHOW
_MARK   LSR BITS                \ column bit 0: the key is down
        BCS _PUT
        EOR @#80
_PUT    STA (PTR),Y
        INX
        INY
        INY
        CPY @17
        BNE _CELL
        LDY @19                 \ the byte as read, in hex
        LDA PPIB
        JMP HEXBYTE

\ The modifier lines: SHIFT (bit 7) and CTRL (bit 6) of B001, REPT (bit 6) of
\ B002, each label in inverse video while its line is low.
        .MODULE SHOWMOD
SHOWMOD LDA ANYMOD
        ASL A                   \ SHIFT into carry
        LDX @0
        LDY @5
        JSR _LABEL
        LDA ANYMOD
        ASL A
        ASL A                   \ CTRL into carry
        LDX @7
        LDY @4
        JSR _LABEL
        LDA PPIC
        ASL A
        ASL A                   \ REPT into carry
        LDX @13
        LDY @4
_LABEL                          \ Y cells from column X of row 14
_CELL   LDA 14*32+VIDEO,X
        AND @#7F
        BCS _UP
        ORA @#80
_UP     STA 14*32+VIDEO,X
        INX
        DEY
        BNE _CELL
        RTS

\ A in hex at (PTR),Y and the cell after it.
        .MODULE HEXBYTE
HEXBYTE PHA
        LSR A
        LSR A
        LSR A
        LSR A
        JSR _DIGIT
        PLA
        AND @#0F
_DIGIT  CMP @10
        BCC _NUMBER
        SBC @9                  \ A-F are 01-06 on the 6847
        BNE _PUT
_NUMBER ORA @'0'
_PUT    STA (PTR),Y
        INY
        RTS

\ ASCII to the 6847's codes: 00-1F are @ A-Z [ \ ] ^ and the left arrow.
        .MODULE ATOMCODE
ATOMCODE CMP @#40
        BCC _DONE
        AND @#1F
_DONE   RTS

        .MODULE TITLE
TITLE   LDX @0
        LDA @' '
_CLEAR  STA VIDEO,X
        STA VIDEO+#100,X
        INX
        BNE _CLEAR
        LDX @0
_COPY   LDA LABELS+1,X          \ the fixed texts; a high byte of 0 ends them
        BEQ _BARS
        STA PTR+1
        LDA LABELS,X
        STA PTR
        INX
        INX
        LDY @0
_CHAR   LDA LABELS,X
        INX
        CMP @0
        BEQ _COPY
        JSR ATOMCODE
        STA (PTR),Y
        INY
        BNE _CHAR
_BARS   LDX @31
_BAR    LDA VIDEO,X             \ the title in inverse video
        ORA @#80
        STA VIDEO,X
        DEX
        BPL _BAR
        RTS

LABELS  .WORD VIDEO
        .TEXT "      ATOM KEYBOARD MATRIX      "
        .BYTE 0
        .WORD 2*32+VIDEO
        .TEXT "ROW  0 1 2 3 4 5  B001"
        .BYTE 0
        .WORD 14*32+VIDEO
        .TEXT "SHIFT  CTRL  REPT"
        .BYTE 0
        .WORD 15*32+VIDEO
        .TEXT "B000 SELECTS A ROW"
        .BYTE 0
        .WORD 0

        .INCLUDE "keyboard.inc"
        .END
