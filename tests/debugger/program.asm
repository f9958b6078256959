\ The program the debugger tests run: a counting loop with a subroutine.
        .ORG #2900
START   LDX @0
LOOP    INX
        STX COUNT
        JSR SHOW
        CPX @5
        BNE LOOP
        BRK
        .BYTE 0
SHOW    LDA COUNT
        STA #0200
        RTS
COUNT   .BYTE 0
        .END
