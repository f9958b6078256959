\ 6805 catalogue: every row of plex05.tab (assemble with -x3), expected bytes in m6805.expected
        .ORG #1000
BACK    NOP
        BRSET  0,10H,BACK
        BRSET  7,0FFH,FWD
        BRCLR  3,11H,BACK
        BSET   0,12H
        BSET   7,13H
        BCLR   5,14H
        BRA    BACK
        BRN    BACK
        BHI    BACK
        BLS    BACK
        BCC    BACK
        BHS    BACK
        BCS    BACK
        BLO    BACK
        BNE    BACK
        BEQ    BACK
        BHCC   BACK
        BHCS   BACK
        BPL    BACK
        BMI    BACK
        BMC    BACK
        BMS    BACK
FWD     NOP
        BIL    BACK
        BIH    BACK
        BSR    BACK
        NEGA   
        NEGX   
        NEG    ,X
        NEG    21H,X
        NEG    22H
        COMA   
        COMX   
        COM    ,X
        COM    21H,X
        COM    22H
        LSRA   
        LSRX   
        LSR    ,X
        LSR    21H,X
        LSR    22H
        RORA   
        RORX   
        ROR    ,X
        ROR    21H,X
        ROR    22H
        ASRA   
        ASRX   
        ASR    ,X
        ASR    21H,X
        ASR    22H
        ASLA   
        ASLX   
        ASL    ,X
        ASL    21H,X
        ASL    22H
        LSLA   
        LSLX   
        LSL    ,X
        LSL    21H,X
        LSL    22H
        ROLA   
        ROLX   
        ROL    ,X
        ROL    21H,X
        ROL    22H
        DECA   
        DECX   
        DEC    ,X
        DEC    21H,X
        DEC    22H
        INCA   
        INCX   
        INC    ,X
        INC    21H,X
        INC    22H
        TSTA   
        TSTX   
        TST    ,X
        TST    21H,X
        TST    22H
        CLRA   
        CLRX   
        CLR    ,X
        CLR    21H,X
        CLR    22H
        SUB    ##5A
        SUB    ,X
        SUB    33H,X
        SUB    1234H,X
        SUB    44H
        SUB    2345H
        CMP    ##5A
        CMP    ,X
        CMP    33H,X
        CMP    1234H,X
        CMP    44H
        CMP    2345H
        SBC    ##5A
        SBC    ,X
        SBC    33H,X
        SBC    1234H,X
        SBC    44H
        SBC    2345H
        CPX    ##5A
        CPX    ,X
        CPX    33H,X
        CPX    1234H,X
        CPX    44H
        CPX    2345H
        AND    ##5A
        AND    ,X
        AND    33H,X
        AND    1234H,X
        AND    44H
        AND    2345H
        BIT    ##5A
        BIT    ,X
        BIT    33H,X
        BIT    1234H,X
        BIT    44H
        BIT    2345H
        LDA    ##5A
        LDA    #1FH
        LDA    #31
        LDA    ,X
        LDA    33H,X
        LDA    1234H,X
        LDA    44H
        LDA    2345H
        STA    ,X
        STA    33H,X
        STA    1234H,X
        STA    44H
        STA    2345H
        EOR    ##5A
        EOR    ,X
        EOR    33H,X
        EOR    1234H,X
        EOR    44H
        EOR    2345H
        ADC    ##5A
        ADC    ,X
        ADC    33H,X
        ADC    1234H,X
        ADC    44H
        ADC    2345H
        ORA    ##5A
        ORA    ,X
        ORA    33H,X
        ORA    1234H,X
        ORA    44H
        ORA    2345H
        ADD    ##5A
        ADD    ,X
        ADD    33H,X
        ADD    1234H,X
        ADD    44H
        ADD    2345H
        JMP    ,X
        JMP    33H,X
        JMP    1234H,X
        JMP    44H
        JMP    2345H
        JSR    ,X
        JSR    33H,X
        JSR    1234H,X
        JSR    44H
        JSR    2345H
        LDX    ##5A
        LDX    ,X
        LDX    33H,X
        LDX    1234H,X
        LDX    44H
        LDX    2345H
        STX    ,X
        STX    33H,X
        STX    1234H,X
        STX    44H
        STX    2345H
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
        STOP   
        WAIT   
        MUL    
        .END
