; reference source for crasm
        cpu 6800
        * = $1000
        SUBA #$1F
        SUBA $10,X
        SUBA $42
        SUBA $1234
        SUBB #$1F
        SUBB $10,X
        SUBB $42
        SUBB $1234
        CMPA #$1F
        CMPA $10,X
        CMPA $42
        CMPA $1234
        CMPB #$1F
        CMPB $10,X
        CMPB $42
        CMPB $1234
        SBCA #$1F
        SBCA $10,X
        SBCA $42
        SBCA $1234
        SBCB #$1F
        SBCB $10,X
        SBCB $42
        SBCB $1234
        ANDA #$1F
        ANDA $10,X
        ANDA $42
        ANDA $1234
        ANDB #$1F
        ANDB $10,X
        ANDB $42
        ANDB $1234
        BITA #$1F
        BITA $10,X
        BITA $42
        BITA $1234
        BITB #$1F
        BITB $10,X
        BITB $42
        BITB $1234
        LDAA #$1F
        LDAA #$1F
        LDAA #31
        LDAA #$5A
        LDAA $10,X
        LDAA ,X
        LDAA $42
        LDAA $1234
        LDAB #$1F
        LDAB $10,X
        LDAB $42
        LDAB $1234
        STAA $10,X
        STAA $42
        STAA $1234
        STAB $10,X
        STAB $42
        STAB $1234
        EORA #$1F
        EORA $10,X
        EORA $42
        EORA $1234
        EORB #$1F
        EORB $10,X
        EORB $42
        EORB $1234
        ADCA #$1F
        ADCA $10,X
        ADCA $42
        ADCA $1234
        ADCB #$1F
        ADCB $10,X
        ADCB $42
        ADCB $1234
        ORAA #$1F
        ORAA $10,X
        ORAA $42
        ORAA $1234
        ORAB #$1F
        ORAB $10,X
        ORAB $42
        ORAB $1234
        ADDA #$1F
        ADDA $10,X
        ADDA $42
        ADDA $1234
        ADDB #$1F
        ADDB $10,X
        ADDB $42
        ADDB $1234
        CPX #$1234
        CPX $11,X
        CPX $43
        CPX $2345
        LDS #$1234
        LDS $11,X
        LDS $43
        LDS $2345
        STS $11,X
        STS $43
        STS $2345
        LDX #$1234
        LDX $11,X
        LDX $43
        LDX $2345
        STX $11,X
        STX $43
        STX $2345
        NEGA 
        NEGB 
        NEG $12,X
        NEG $1234
        COMA 
        COMB 
        COM $12,X
        COM $1234
        LSRA 
        LSRB 
        LSR $12,X
        LSR $1234
        RORA 
        RORB 
        ROR $12,X
        ROR $1234
        ASRA 
        ASRB 
        ASR $12,X
        ASR $1234
        ASLA 
        ASLB 
        ASL $12,X
        ASL $1234
        ROLA 
        ROLB 
        ROL $12,X
        ROL $1234
        DECA 
        DECB 
        DEC $12,X
        DEC $1234
        INCA 
        INCB 
        INC $12,X
        INC $1234
        TSTA 
        TSTB 
        TST $12,X
        TST $1234
        CLRA 
        CLRB 
        CLR $12,X
        CLR $1234
        JMP $20,X
        JMP $1234
        JSR $21,X
        JSR $1234
BACK    nop
        BRA BACK
        BRA FWD
        BHI BACK
        BLS BACK
        BCC BACK
        BCS BACK
        BNE BACK
        BEQ BACK
        BVC BACK
        BVS BACK
        BPL BACK
        BMI BACK
        BGE BACK
        BLT BACK
        BGT BACK
        BLE BACK
        BSR BACK
FWD     nop
        ABA 
        CBA 
        CLC 
        CLI 
        CLV 
        DAA 
        DES 
        DEX 
        INS 
        INX 
        NOP 
        PSHA 
        PSHB 
        PULA 
        PULB 
        RTI 
        RTS 
        SBA 
        SEC 
        SEI 
        SEV 
        SWI 
        TAB 
        TAP 
        TBA 
        TPA 
        TSX 
        TXS 
        WAI 
        code
