\ 6800 catalogue: every row of plex68.tab, expected bytes in m6800.expected
        .ORG #1000
        SUBA   ##1F
        SUBA   10H,X
        SUBA   42H
        SUBA   1234H
        SUBB   ##1F
        SUBB   10H,X
        SUBB   42H
        SUBB   1234H
        CMPA   ##1F
        CMPA   10H,X
        CMPA   42H
        CMPA   1234H
        CMPB   ##1F
        CMPB   10H,X
        CMPB   42H
        CMPB   1234H
        SBCA   ##1F
        SBCA   10H,X
        SBCA   42H
        SBCA   1234H
        SBCB   ##1F
        SBCB   10H,X
        SBCB   42H
        SBCB   1234H
        ANDA   ##1F
        ANDA   10H,X
        ANDA   42H
        ANDA   1234H
        ANDB   ##1F
        ANDB   10H,X
        ANDB   42H
        ANDB   1234H
        BITA   ##1F
        BITA   10H,X
        BITA   42H
        BITA   1234H
        BITB   ##1F
        BITB   10H,X
        BITB   42H
        BITB   1234H
        LDAA   ##1F
        LDAA   #1FH
        LDAA   #31
        LDAA   #'Z'
        LDAA   10H,X
        LDAA   ,X
        LDAA   42H
        LDAA   1234H
        LDAB   ##1F
        LDAB   10H,X
        LDAB   42H
        LDAB   1234H
        STAA   10H,X
        STAA   42H
        STAA   1234H
        STAB   10H,X
        STAB   42H
        STAB   1234H
        EORA   ##1F
        EORA   10H,X
        EORA   42H
        EORA   1234H
        EORB   ##1F
        EORB   10H,X
        EORB   42H
        EORB   1234H
        ADCA   ##1F
        ADCA   10H,X
        ADCA   42H
        ADCA   1234H
        ADCB   ##1F
        ADCB   10H,X
        ADCB   42H
        ADCB   1234H
        ORAA   ##1F
        ORAA   10H,X
        ORAA   42H
        ORAA   1234H
        ORAB   ##1F
        ORAB   10H,X
        ORAB   42H
        ORAB   1234H
        ADDA   ##1F
        ADDA   10H,X
        ADDA   42H
        ADDA   1234H
        ADDB   ##1F
        ADDB   10H,X
        ADDB   42H
        ADDB   1234H
        CPX    ##1234
        CPX    11H,X
        CPX    43H
        CPX    2345H
        LDS    ##1234
        LDS    11H,X
        LDS    43H
        LDS    2345H
        STS    11H,X
        STS    43H
        STS    2345H
        LDX    ##1234
        LDX    11H,X
        LDX    43H
        LDX    2345H
        STX    11H,X
        STX    43H
        STX    2345H
        NEGA   
        NEGB   
        NEG    12H,X
        NEG    1234H
        COMA   
        COMB   
        COM    12H,X
        COM    1234H
        LSRA   
        LSRB   
        LSR    12H,X
        LSR    1234H
        RORA   
        RORB   
        ROR    12H,X
        ROR    1234H
        ASRA   
        ASRB   
        ASR    12H,X
        ASR    1234H
        ASLA   
        ASLB   
        ASL    12H,X
        ASL    1234H
        ROLA   
        ROLB   
        ROL    12H,X
        ROL    1234H
        DECA   
        DECB   
        DEC    12H,X
        DEC    1234H
        INCA   
        INCB   
        INC    12H,X
        INC    1234H
        TSTA   
        TSTB   
        TST    12H,X
        TST    1234H
        CLRA   
        CLRB   
        CLR    12H,X
        CLR    1234H
        JMP    20H,X
        JMP    1234H
        JSR    21H,X
        JSR    1234H
BACK    NOP
        BRA    BACK
        BRA    FWD
        BHI    BACK
        BLS    BACK
        BCC    BACK
        BCS    BACK
        BNE    BACK
        BEQ    BACK
        BVC    BACK
        BVS    BACK
        BPL    BACK
        BMI    BACK
        BGE    BACK
        BLT    BACK
        BGT    BACK
        BLE    BACK
        BSR    BACK
FWD     NOP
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
        .END
