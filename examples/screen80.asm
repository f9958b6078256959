\ The 80-column screen: an Atom program that draws on the PC's own text
\ screen through B010 (character at the cursor), B011 (cursor column) and
\ B012 (cursor row).  It frames the screen, shows the 224 characters from
\ 20 to FF, and lets the user type a line; after every key it reads the
\ three registers back and shows what they hold.  As on the Atom, letters
\ are capitals and SHIFT gives lower case; DELETE rubs out, RETURN or ESC
\ starts the line afresh.
\
\ Run, from the top of the source tree after the build:
\     build/bin/vandor -i build/examples/screen80.hex DEMO
\ (the profile DEMO starts at 2900)

        .INCLUDE "atom.inc"

EDIT    .EQU #A0        \ the column the next typed character goes to
HIGH    .EQU #A1        \ the character table: first digit of the code
CODE    .EQU #A2
READCOL .EQU #A3        \ B011, B012 and B010 as read back
READROW .EQU #A4
READCHR .EQU #A5
TYPEROW .EQU 20
FIRST   .EQU 2          \ the typing line runs from column 2 to 77
LAST    .EQU 77

        .ORG #2900
        .MODULE MAIN
START   LDX @#FF
        TXS
        CLD
        LDA @0
        STA VMODE
        LDA @1                  \ show the 80-column screen
        STA SCREENS
        LDA @#0C                \ clear it; the cursor goes to the top left
        STA CHAR80
        LDA @FRAME&#FF
        LDX @FRAME>>8
        JSR PRINT
        JSR SIDES
        JSR TABLE
        JSR NEWLINE
_KEY    JSR STATUS
        JSR GETKEY
        JSR SHIFTED
        CMP @#0D
        BEQ _NEW
        CMP @#1B
        BEQ _NEW
        CMP @#7F
        BEQ _RUBOUT
        CMP @' '
        BCC _KEY                \ COPY, LOCK, the arrows
        LDX EDIT
        CPX @LAST+1
        BCS _KEY                \ the line is full
        JSR TYPEAT
        STA CHAR80
        INC EDIT
        JMP _KEY
_RUBOUT LDX EDIT
        CPX @FIRST
        BEQ _KEY
        JSR TYPEAT
        LDA @#7F                \ back one place and blank it
        STA CHAR80
        DEC EDIT
        JMP _KEY
_NEW    JSR NEWLINE
        JMP _KEY

\ Cursor to column EDIT of the typing row; A is kept.
        .MODULE TYPEAT
TYPEAT  LDX EDIT
        STX COL80
        LDX @TYPEROW
        STX ROW80
        RTS

\ Blank the typing line and start at its first column.
        .MODULE NEWLINE
NEWLINE LDA @FIRST
        STA EDIT
        JSR TYPEAT
        LDX @LAST-FIRST+1
        LDA @' '
_BLANK  STA CHAR80
        DEX
        BNE _BLANK
        JMP TYPEAT

\ Read the three registers back at the typing position and show them on the
\ bottom row; the cursor is left at the typing position.
        .MODULE STATUS
STATUS  LDA EDIT                \ the character left of the cursor
        SEC
        SBC @1
        STA COL80
        LDA @TYPEROW
        STA ROW80
        LDA CHAR80
        STA READCHR
        JSR TYPEAT
        LDA COL80
        STA READCOL
        LDA ROW80
        STA READROW
        LDA @SHOWN&#FF
        LDX @SHOWN>>8
        JSR PRINT
        LDA READCOL
        JSR DECIMAL
        LDA @SHOWN2&#FF
        LDX @SHOWN2>>8
        JSR PRINT
        LDA READROW
        JSR DECIMAL
        LDA @SHOWN3&#FF
        LDX @SHOWN3>>8
        JSR PRINT
        LDA READCHR
        STA CHAR80
        JMP TYPEAT

\ A (0-99) in two decimal digits.
        .MODULE DECIMAL
DECIMAL LDX @'0'
_TENS   CMP @10
        BCC _UNITS
        SBC @10
        INX
        BNE _TENS
_UNITS  STX CHAR80
        ORA @'0'
        STA CHAR80
        RTS

\ The frame's sides: rows 1-21 of columns 0 and 79.
        .MODULE SIDES
SIDES   LDX @1
_ROW    STX ROW80
        LDA @0
        STA COL80
        LDA @#BA
        STA CHAR80
        LDA @79
        STA COL80
        LDA @#BA
        STA CHAR80              \ the cursor wraps to the next row: harmless
        INX
        CPX @22
        BNE _ROW
        RTS

\ Codes 20-FF, sixteen to a row, from row 4, with their first hex digit.
        .MODULE TABLE
TABLE   LDA @HEADING&#FF
        LDX @HEADING>>8
        JSR PRINT
        LDA @2
        STA HIGH
_ROW    LDA @20
        STA COL80
        LDA HIGH
        CLC
        ADC @2
        STA ROW80
        LDA HIGH
        JSR HEXDIGIT
        STA CHAR80
        LDA @'x'
        STA CHAR80
        LDA HIGH
        ASL A
        ASL A
        ASL A
        ASL A
        STA CODE
_CELL   LDA @' '
        STA CHAR80
        STA CHAR80
        LDA CODE
        CMP @#7F                \ to B010, 7F means erase backwards
        BNE _GLYPH
        LDA @' '
_GLYPH  STA CHAR80
        INC CODE
        LDA CODE
        AND @#0F
        BNE _CELL
        INC HIGH
        LDA HIGH
        CMP @16
        BNE _ROW
        RTS

HEXDIGIT CMP @10
        BCC _NUMBER
        ADC @'A'-10-1           \ carry is set
        RTS
_NUMBER ORA @'0'
        RTS

\ SHIFT with a key: lower case for letters, the Atom's second characters
\ for digits and signs (SHIFT 1 is !, SHIFT ; is +, SHIFT / is ?).
        .MODULE SHIFTED
SHIFTED BIT KEYMOD
        BMI _DONE               \ bit 7 set: SHIFT is not held
        CMP @'A'
        BCC _SIGN
        CMP @'Z'+1
        BCS _DONE
        ORA @#20
        RTS
_SIGN   CMP @#2C
        BCC _DONE
        CMP @'0'
        BEQ _DONE
        CMP @#40
        BCS _DONE
        EOR @#10
_DONE   RTS

\ Print the text at X (high byte) and A: FF c r moves the cursor to column
\ c of row r, FE n c repeats c n times, 0 ends.
        .MODULE PRINT
PRINT   STA PTR
        STX PTR+1
        LDY @0
_NEXT   LDA (PTR),Y
        BEQ _DONE
        INY
        CMP @#FF
        BEQ _MOVE
        CMP @#FE
        BEQ _REPEAT
        STA CHAR80
        BNE _NEXT
_MOVE   LDA (PTR),Y
        STA COL80
        INY
        LDA (PTR),Y
        STA ROW80
        INY
        BNE _NEXT
_REPEAT LDA (PTR),Y
        TAX
        INY
        LDA (PTR),Y
        INY
_AGAIN  STA CHAR80
        DEX
        BNE _AGAIN
        BEQ _NEXT
_DONE   RTS

FRAME   .BYTE #FF, 0, 0, #C9, #FE, 78, #CD, #BB
        .BYTE #FF, 0, 22, #C8, #FE, 78, #CD, #BC
        .BYTE #FF, 8, 1
        .TEXT "The Atom's 80-column screen, written through B010, B011 and B012"
        .BYTE #FF, 2, 19
        .TEXT "Type here (SHIFT gives lower case, DELETE rubs out, RETURN or ESC clears):"
        .BYTE 0
HEADING .BYTE #FF, 20, 3
        .TEXT "    0  1  2  3  4  5  6  7  8  9  A  B  C  D  E  F"
        .BYTE 0
SHOWN   .BYTE #FF, 2, 23
        .TEXT "Read back: B011 (column) = "
        .BYTE 0
SHOWN2  .TEXT ", B012 (row) = "
        .BYTE 0
SHOWN3  .TEXT ", B010 (left of the cursor) = "
        .BYTE 0

        .INCLUDE "keyboard.inc"
        .END
