; reference source for dasm
        processor 68705
        org $1000
BACK    nop
        BRSET 0,$10,BACK
        BRSET 7,$0FF,FWD
        BRCLR 3,$11,BACK
        BSET 0,$12
        BSET 7,$13
        BCLR 5,$14
        BRA BACK
        BRN BACK
        BHI BACK
        BLS BACK
        BCC BACK
        BHS BACK
        BCS BACK
        BLO BACK
        BNE BACK
        BEQ BACK
        BHCC BACK
        BHCS BACK
        BPL BACK
        BMI BACK
        BMC BACK
        BMS BACK
FWD     nop
        BIL BACK
        BIH BACK
        BSR BACK
        NEGA 
        NEGX 
        NEG ,X
        NEG $21,X
        NEG $22
        COMA 
        COMX 
        COM ,X
        COM $21,X
        COM $22
        LSRA 
        LSRX 
        LSR ,X
        LSR $21,X
        LSR $22
        RORA 
        RORX 
        ROR ,X
        ROR $21,X
        ROR $22
        ASRA 
        ASRX 
        ASR ,X
        ASR $21,X
        ASR $22
        ASLA 
        ASLX 
        ASL ,X
        ASL $21,X
        ASL $22
        LSLA 
        LSLX 
        LSL ,X
        LSL $21,X
        LSL $22
        ROLA 
        ROLX 
        ROL ,X
        ROL $21,X
        ROL $22
        DECA 
        DECX 
        DEC ,X
        DEC $21,X
        DEC $22
        INCA 
        INCX 
        INC ,X
        INC $21,X
        INC $22
        TSTA 
        TSTX 
        TST ,X
        TST $21,X
        TST $22
        CLRA 
        CLRX 
        CLR ,X
        CLR $21,X
        CLR $22
        SUB #$5A
        SUB ,X
        SUB $33,X
        SUB $1234,X
        SUB $44
        SUB $2345
        CMP #$5A
        CMP ,X
        CMP $33,X
        CMP $1234,X
        CMP $44
        CMP $2345
        SBC #$5A
        SBC ,X
        SBC $33,X
        SBC $1234,X
        SBC $44
        SBC $2345
        CPX #$5A
        CPX ,X
        CPX $33,X
        CPX $1234,X
        CPX $44
        CPX $2345
        AND #$5A
        AND ,X
        AND $33,X
        AND $1234,X
        AND $44
        AND $2345
        BIT #$5A
        BIT ,X
        BIT $33,X
        BIT $1234,X
        BIT $44
        BIT $2345
        LDA #$5A
        LDA #$1F
        LDA #31
        LDA ,X
        LDA $33,X
        LDA $1234,X
        LDA $44
        LDA $2345
        STA ,X
        STA $33,X
        STA $1234,X
        STA $44
        STA $2345
        EOR #$5A
        EOR ,X
        EOR $33,X
        EOR $1234,X
        EOR $44
        EOR $2345
        ADC #$5A
        ADC ,X
        ADC $33,X
        ADC $1234,X
        ADC $44
        ADC $2345
        ORA #$5A
        ORA ,X
        ORA $33,X
        ORA $1234,X
        ORA $44
        ORA $2345
        ADD #$5A
        ADD ,X
        ADD $33,X
        ADD $1234,X
        ADD $44
        ADD $2345
        JMP ,X
        JMP $33,X
        JMP $1234,X
        JMP $44
        JMP $2345
        JSR ,X
        JSR $33,X
        JSR $1234,X
        JSR $44
        JSR $2345
        LDX #$5A
        LDX ,X
        LDX $33,X
        LDX $1234,X
        LDX $44
        LDX $2345
        STX ,X
        STX $33,X
        STX $1234,X
        STX $44
        STX $2345
        RTI 
        RTS 
        SWI 
        TAX 
        CLC 
        SEC 
        CLI 
        SEI 
        RSP 
        NOP 
        TXA 
        dc.b $8E   ; STOP, Motorola 68HC05 opcode map
        dc.b $8F   ; WAIT, Motorola 68HC05 opcode map
        dc.b $42   ; MUL, Motorola 68HC05 opcode map
