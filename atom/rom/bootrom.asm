\ vandor's own boot ROM: what the Atom runs when the user has no ROM images.
\ It draws a title screen, echoes typed keys with a cursor, and shows the
\ 80-column screen (CTRL-T), a four-colour graphics mode (CTRL-G) and the
\ speaker (CTRL-S).  Plain NMOS 6502 code, 4 KB at F000-FFFF, entered at FF3F
\ (reset without Ctrl) and through the reset vector at FFFC.
\
\ Build: plex -65 -b bootrom.asm bootrom.bin bootrom.lst

\ ---- The Atom's I/O ------------------------------------------------------
PPIA    .EQU #B000      \ 8255 port A: bits 3-0 keyboard row, bits 7-4 video mode
PPIB    .EQU #B001      \ port B: keyboard columns in bits 5-0 (0 = pressed),
                        \ bit 6 CTRL and bit 7 SHIFT (0 = held)
PPICTL  .EQU #B003      \ 8255 control: bit set/reset of port C; PC2 is the
                        \ speaker, and the emulator sounds while bit 0 is 1
CHAR80  .EQU #B010      \ 80-column screen: writes a character at the cursor
COL80   .EQU #B011      \ its cursor column, 0-79
ROW80   .EQU #B012      \ its cursor row, 0-24
SCREENS .EQU #BFFE      \ 0 shows the Atom screen, 1 the 80-column screen

VIDEO   .EQU #8000      \ 32 x 16 characters in mode 0, 8000-97FF in graphics
AREA    .EQU #8140      \ the typing area: rows 10-15 of the text screen
SAVED   .EQU #2000      \ the text screen while graphics use video memory

\ ---- Zero page (defined before use, so that plex picks the short forms) ---
CURSOR  .EQU #80        \ 2 bytes: the cell under the cursor (always in page 81)
PTR     .EQU #82        \ 2 bytes: where PUTC writes on the Atom screen
TEXT    .EQU #84        \ 2 bytes: the string being read by NEXTC
VMODE   .EQU #86        \ the video mode in bits 7-4, kept with every row select
KEYMOD  .EQU #87        \ B001 as read with the key: SHIFT and CTRL bits
COLUMN  .EQU #88
ROWX2   .EQU #89

\ ---- Start -----------------------------------------------------------------
        .ORG #F000
        .MODULE RESET
RESET   SEI
        CLD
        LDX @#FF
        TXS
        LDA @0
        STA VMODE
        STA PPIA                \ text mode
        STA SCREENS             \ the emulator starts on the 80-column screen
        JSR TITLE
        JSR CLRAREA

MAIN    JSR GETKEY              \ A = the character, KEYMOD its modifiers
        BIT KEYMOD
        BVC _CTRL               \ bit 6 clear: CTRL is held
        JSR ECHO
        JMP MAIN
_CTRL   CMP @'G'
        BNE _NOTG
        JSR GRAPHIC
        JMP MAIN
_NOTG   CMP @'S'
        BNE _NOTS
        JSR SOUND
        JMP MAIN
_NOTS   CMP @'T'
        BNE MAIN
        JSR TEXT80
        JMP MAIN

\ ---- Title screen ----------------------------------------------------------
        .MODULE TITLE
TITLE   LDX @0
        LDA @' '
_CLEAR  STA VIDEO,X
        STA VIDEO+#100,X
        INX
        BNE _CLEAR
        LDA @LINES&#FF
        STA TEXT
        LDA @LINES>>8
        STA TEXT+1
_LINE   JSR NEXTC               \ each line: its screen address, its text, 0
        STA PTR
        JSR NEXTC
        BEQ _BARS               \ a high byte of 0 ends the table
        STA PTR+1
_CHAR   JSR NEXTC
        BEQ _LINE
        JSR PUTC
        JMP _CHAR
_BARS   LDX @31
_ROWS   LDA VIDEO,X             \ the title row in inverse video
        ORA @#80
        STA VIDEO,X
        LDA @#CC                \ a magenta rule of semigraphic blocks
        STA 9*32+VIDEO,X
        DEX
        BPL _ROWS
        RTS

\ Next byte of the string at TEXT, with Z set for 0.
        .MODULE NEXTC
NEXTC   LDY @0
        LDA (TEXT),Y
        INC TEXT
        BNE _DONE
        INC TEXT+1
_DONE   CMP @0
        RTS

\ ASCII in A onto the Atom screen at PTR, which moves on.
        .MODULE PUTC
PUTC    JSR ATOMCODE
        LDY @0
        STA (PTR),Y
        INC PTR
        BNE _DONE
        INC PTR+1
_DONE   RTS

\ The 6847 has its own character codes: 00-1F are @, A-Z, [, \, ], ^ and
\ the left arrow, 20-3F are ASCII.  Lower case shows as upper case.
        .MODULE ATOMCODE
ATOMCODE CMP @#60
        BCC _UPPER
        SBC @#20
_UPPER  CMP @#40
        BCC _DONE
        SBC @#40
_DONE   RTS

\ ---- Keyboard --------------------------------------------------------------
\ Wait for the last key to be let go, then for a new one.
        .MODULE GETKEY
GETKEY  JSR SCAN
        BNE GETKEY
_WAIT   JSR SCAN
        BEQ _WAIT
        RTS

\ One pass over the matrix, as the Atom's own ROM does it: select each row
\ in port A, read the columns in port B.  A = the character (0, with Z set,
\ when no key is down); KEYMOD = the byte read, with SHIFT and CTRL.
        .MODULE SCAN
SCAN    LDY @9
_ROW    TYA
        ORA VMODE               \ a row select must not change the video mode
        STA PPIA
        LDA PPIB
        STA KEYMOD
        AND @#3F
        CMP @#3F
        BNE _FOUND
        DEY
        BPL _ROW
        LDA @0
        RTS
_FOUND  LDX @#FF
_COL    INX                     \ the column is the lowest 0 bit
        LSR A
        BCS _COL
        STX COLUMN
        TYA
        ASL A
        STA ROWX2
        ASL A
        ADC ROWX2               \ row * 6 (carry is clear: row * 4 < 256)
        ADC COLUMN
        TAX
        LDA KEYS,X
        BIT KEYMOD
        BMI _DONE               \ bit 7 set: SHIFT is not held
        CMP @#08
        BCC _DONE
        CMP @#0C
        BCC _ARROW
        CMP @#2C
        BCC _DONE
        CMP @'0'
        BEQ _DONE
        CMP @#40
        BCS _DONE
        EOR @#10                \ SHIFT 1 is !, SHIFT ; is +, SHIFT / is ? ...
        JMP _DONE
_ARROW  EOR @#01                \ the two arrow keys go back with SHIFT
_DONE   CMP @0
        RTS

\ The Atom's key matrix: six columns for each of the ten rows.  Arrows give
\ 09 (right) and 0B (up), which SHIFT turns into 08 and 0A; LOCK is 01 and
\ COPY 05; 0 is no key.
KEYS    .BYTE 0,    '3', '-', 'G', 'Q', #1B
        .BYTE 0,    '2', ',', 'F', 'P', 'Z'
        .BYTE #0B,  '1', #3B, 'E', 'O', 'Y'
        .BYTE #09,  '0', ':', 'D', 'N', 'X'
        .BYTE #01,  #7F, '9', 'C', 'M', 'W'
        .BYTE '^',  #05, '8', 'B', 'L', 'V'
        .BYTE ']',  #0D, '7', 'A', 'K', 'U'
        .BYTE #5C,  0,   '6', '@', 'J', 'T'
        .BYTE '[',  0,   '5', '/', 'I', 'S'
        .BYTE ' ',  0,   '4', '.', 'H', 'R'

\ ---- The typing area -------------------------------------------------------
\ One key onto the typing area: characters, RETURN, DELETE, ESC (clears the
\ area) and the arrows.  The area scrolls up when the cursor leaves it.
        .MODULE ECHO
ECHO    PHA
        JSR CURSORX
        PLA
        CMP @#0D
        BEQ _RETURN
        CMP @#7F
        BEQ _DELETE
        CMP @#1B
        BEQ CLRAREA
        CMP @#08
        BEQ _LEFT
        CMP @#09
        BEQ _RIGHT
        CMP @#0A
        BEQ _DOWN
        CMP @#0B
        BEQ _UP
        CMP @' '
        BCC _SHOW               \ LOCK, COPY: nothing to show
        JSR ATOMCODE
        LDY @0
        STA (CURSOR),Y
_RIGHT  INC CURSOR
        BNE _SHOW
        BEQ _SCROLL
_RETURN LDA CURSOR
        AND @#E0
        CLC
        ADC @#20
        STA CURSOR
        BCC _SHOW
_SCROLL JSR SCROLL
        LDA @#E0                \ the start of the last line
        STA CURSOR
        BNE _SHOW
_DELETE LDA CURSOR
        CMP @AREA&#FF
        BEQ _SHOW
        DEC CURSOR
        LDA @' '
        LDY @0
        STA (CURSOR),Y
        BEQ _SHOW
_LEFT   LDA CURSOR
        CMP @AREA&#FF
        BEQ _SHOW
        DEC CURSOR
        BNE _SHOW
_UP     LDA CURSOR
        SEC
        SBC @32
        CMP @AREA&#FF
        BCC _SHOW
        STA CURSOR
        BCS _SHOW
_DOWN   LDA CURSOR
        CLC
        ADC @32
        BCS _SHOW
        STA CURSOR
_SHOW   JMP CURSORX

        .MODULE CLRAREA
CLRAREA LDX @#BF
        LDA @' '
_CLEAR  STA AREA,X
        DEX
        CPX @#FF
        BNE _CLEAR
        LDA @AREA&#FF
        STA CURSOR
        LDA @AREA>>8
        STA CURSOR+1
\ The cursor is the cell under it in inverse video; showing and hiding it
\ are the same flip.
CURSORX LDY @0
        LDA (CURSOR),Y
        EOR @#80
        STA (CURSOR),Y
        RTS

        .MODULE SCROLL
SCROLL  LDX @0
_MOVE   LDA AREA+32,X
        STA AREA,X
        INX
        CPX @#A0
        BNE _MOVE
        LDA @' '
_CLEAR  STA AREA,X
        INX
        CPX @#C0
        BNE _CLEAR
        RTS

\ ---- CTRL-G: graphics -------------------------------------------------------
\ Mode D (bits 7-4 of port A = 1101) shows 128 x 192 pixels in four colours
\ from all of 8000-97FF, four pixels a byte.  It overwrites the text screen,
\ which is put aside and brought back afterwards.
        .MODULE GRAPHIC
GRAPHIC LDX @0
_SAVE   LDA VIDEO,X
        STA SAVED,X
        LDA VIDEO+#100,X
        STA SAVED+#100,X
        INX
        BNE _SAVE
        LDA @#D0
        STA VMODE
        STA PPIA
        LDA @VIDEO&#FF
        STA PTR
        LDA @VIDEO>>8
        STA PTR+1
_PAGE   LDY @0                  \ a page is eight lines of 32 bytes
_BYTE   TYA
        LSR A
        LSR A
        LSR A                   \ byte column / 8: four bars across
        STA COLUMN
        LDA PTR+1
        LSR A
        LSR A                   \ one step to the right every 32 lines
        CLC
        ADC COLUMN
        AND @3
        TAX
        LDA COLOURS,X
        STA (PTR),Y
        INY
        BNE _BYTE
        INC PTR+1
        LDA PTR+1
        CMP @#98
        BNE _PAGE
        JSR BEEP
        JSR GETKEY
        LDA @0                  \ back to text; the PC screen stays blank
        STA VMODE               \ until video memory is written again
        STA PPIA
        LDX @0
_BACK   LDA SAVED,X
        STA VIDEO,X
        LDA SAVED+#100,X
        STA VIDEO+#100,X
        INX
        BNE _BACK
        RTS

\ Four pixels of one colour: black, cyan, magenta, white on the PC.
COLOURS .BYTE #00, #55, #AA, #FF

\ ---- CTRL-S: the speaker -----------------------------------------------------
\ Two beeps, then a tone for as long as the key is held.  Timed by loops
\ for a 1 MHz Atom; without --speed the emulator runs faster than that.
        .MODULE SOUND
SOUND   JSR BEEP
        LDA @100
        JSR DELAY
        JSR TONEON
_HOLD   JSR SCAN
        BNE _HOLD
        JMP TONEOFF

BEEP    JSR TONEON
        LDA @100
        JSR DELAY
TONEOFF LDA @#04                \ clear PC2
        STA PPICTL
        RTS
TONEON  LDA @#05                \ set PC2
        STA PPICTL
        RTS

\ About A times 1.3 ms at 1 MHz.
DELAY   TAX
_OUTER  LDY @0
_INNER  DEY
        BNE _INNER
        DEX
        BNE _OUTER
        RTS

\ ---- CTRL-T: the 80-column screen --------------------------------------------
\ Written through B010-B012, which the emulator shows on the PC's own text
\ screen.  In the text, FF c r moves the cursor and FE n c repeats c n times.
        .MODULE TEXT80
TEXT80  LDA @1
        STA SCREENS
        LDA @#0C                \ clear the screen, cursor to the top left
        STA CHAR80
        LDA @PAGE80&#FF
        STA TEXT
        LDA @PAGE80>>8
        STA TEXT+1
_NEXT   JSR NEXTC
        BEQ _WAIT
        CMP @#FF
        BEQ _MOVE
        CMP @#FE
        BEQ _REPEAT
        STA CHAR80
        JMP _NEXT
_MOVE   JSR NEXTC
        STA COL80
        JSR NEXTC
        STA ROW80
        JMP _NEXT
_REPEAT JSR NEXTC
        TAX
        JSR NEXTC
_AGAIN  STA CHAR80
        DEX
        BNE _AGAIN
        JMP _NEXT
_WAIT   JSR GETKEY
        LDA @0                  \ the Atom screen again, redrawn from memory
        STA SCREENS
        RTS

\ ---- Texts -------------------------------------------------------------------
LINES   .WORD VIDEO
        .TEXT "        VANDOR BOOT ROM         "
        .BYTE 0
        .WORD 2*32+VIDEO
        .TEXT "THE ATOM'S ROMS GO IN ROMS/:"
        .BYTE 0
        .WORD 3*32+VIDEO
        .TEXT "  AKERNEL.ROM  ABASIC.ROM"
        .BYTE 0
        .WORD 4*32+VIDEO
        .TEXT "  AFLOAT.ROM   DOSROM.ROM"
        .BYTE 0
        .WORD 6*32+VIDEO
        .TEXT "F1 HELP  F2 MENU  F3 SCREENS"
        .BYTE 0
        .WORD 7*32+VIDEO
        .TEXT "CTRL-G GRAPHICS  CTRL-S SOUND"
        .BYTE 0
        .WORD 8*32+VIDEO
        .TEXT "CTRL-T 80 COLUMNS  ESC CLEARS"
        .BYTE 0
        .WORD 0

PAGE80  .BYTE #FF, 20, 1, #C9, #FE, 38, #CD, #BB
        .BYTE #FF, 20, 2, #BA
        .TEXT "   vandor: the project's own boot ROM "
        .BYTE #BA
        .BYTE #FF, 20, 3, #C8, #FE, 38, #CD, #BC
        .BYTE #FF, 0, 6
        .TEXT "  The Acorn Atom is running vandor's own boot ROM, because the Atom's ROM"
        .BYTE 13, 10
        .TEXT "  images were not found.  To run the real machine, put these files into the"
        .BYTE 13, 10
        .TEXT "  folder roms/ of the directory vandor starts in (for `make run` the top"
        .BYTE 13, 10
        .TEXT "  of the source tree):"
        .BYTE 13, 10, 13, 10
        .TEXT "      akernel.rom   the Atom's operating system, loaded at F000"
        .BYTE 13, 10
        .TEXT "      abasic.rom    Atom BASIC, at C000"
        .BYTE 13, 10
        .TEXT "      afloat.rom    the floating-point extension, at D000"
        .BYTE 13, 10
        .TEXT "      dosrom.rom    the disk operating system, at E000 (profile ATOMDOS)"
        .BYTE 13, 10, 13, 10
        .TEXT "  Start vandor again and its default profile boots them."
        .BYTE 13, 10, 13, 10
        .TEXT "  This screen is written by the Atom program through the 80-column"
        .BYTE 13, 10
        .TEXT "  registers: B010 takes a character, B011 and B012 set the cursor's"
        .BYTE 13, 10
        .TEXT "  column and row.  F3 switches between this screen and the Atom's."
        .BYTE #FF, 2, 23
        .TEXT "Press any key to go back to the Atom screen."
        .BYTE 0

\ ---- Interrupts and the entry points ---------------------------------------
NOTHING RTI                     \ no interrupt source needs an answer here

        .ORG #FF3F
        JMP RESET               \ where a reset without Ctrl starts

        .ORG #FFFA
        .WORD NOTHING, RESET, NOTHING
        .END
