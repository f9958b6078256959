\ 8085 catalogue: every row of plex85.tab, expected bytes in i8085.expected
        .ORG #800
        MOV    B,B
        MOV    B,C
        MOV    B,D
        MOV    B,E
        MOV    B,H
        MOV    B,L
        MOV    B,M
        MOV    B,A
        MOV    C,B
        MOV    C,C
        MOV    C,D
        MOV    C,E
        MOV    C,H
        MOV    C,L
        MOV    C,M
        MOV    C,A
        MOV    D,B
        MOV    D,C
        MOV    D,D
        MOV    D,E
        MOV    D,H
        MOV    D,L
        MOV    D,M
        MOV    D,A
        MOV    E,B
        MOV    E,C
        MOV    E,D
        MOV    E,E
        MOV    E,H
        MOV    E,L
        MOV    E,M
        MOV    E,A
        MOV    H,B
        MOV    H,C
        MOV    H,D
        MOV    H,E
        MOV    H,H
        MOV    H,L
        MOV    H,M
        MOV    H,A
        MOV    L,B
        MOV    L,C
        MOV    L,D
        MOV    L,E
        MOV    L,H
        MOV    L,L
        MOV    L,M
        MOV    L,A
        MOV    M,B
        MOV    M,C
        MOV    M,D
        MOV    M,E
        MOV    M,H
        MOV    M,L
        MOV    M,A
        MOV    A,B
        MOV    A,C
        MOV    A,D
        MOV    A,E
        MOV    A,H
        MOV    A,L
        MOV    A,M
        MOV    A,A
        MVI    B,#5A
        MVI    C,#5A
        MVI    D,#5A
        MVI    E,#5A
        MVI    H,#5A
        MVI    L,#5A
        MVI    M,#5A
        MVI    A,#5A
        LXI    B,#1234
        LXI    D,#1234
        LXI    H,#1234
        LXI    SP,#1234
        LDA    #2345
        STA    #2345
        LHLD   #3456
        SHLD   #3456
        LDAX   B
        LDAX   D
        STAX   B
        STAX   D
        XCHG   
        ADD    B
        ADD    C
        ADD    D
        ADD    E
        ADD    H
        ADD    L
        ADD    M
        ADD    A
        ADC    B
        ADC    C
        ADC    D
        ADC    E
        ADC    H
        ADC    L
        ADC    M
        ADC    A
        SUB    B
        SUB    C
        SUB    D
        SUB    E
        SUB    H
        SUB    L
        SUB    M
        SUB    A
        SBB    B
        SBB    C
        SBB    D
        SBB    E
        SBB    H
        SBB    L
        SBB    M
        SBB    A
        ANA    B
        ANA    C
        ANA    D
        ANA    E
        ANA    H
        ANA    L
        ANA    M
        ANA    A
        XRA    B
        XRA    C
        XRA    D
        XRA    E
        XRA    H
        XRA    L
        XRA    M
        XRA    A
        ORA    B
        ORA    C
        ORA    D
        ORA    E
        ORA    H
        ORA    L
        ORA    M
        ORA    A
        CMP    B
        CMP    C
        CMP    D
        CMP    E
        CMP    H
        CMP    L
        CMP    M
        CMP    A
        ADI    #3C
        ADI    -1
        ACI    #3C
        ACI    -1
        SUI    #3C
        SUI    -1
        SBI    #3C
        SBI    -1
        ANI    #3C
        ANI    -1
        XRI    #3C
        XRI    -1
        ORI    #3C
        ORI    -1
        CPI    #3C
        CPI    -1
        INR    B
        INR    C
        INR    D
        INR    E
        INR    H
        INR    L
        INR    M
        INR    A
        DCR    B
        DCR    C
        DCR    D
        DCR    E
        DCR    H
        DCR    L
        DCR    M
        DCR    A
        INX    B
        INX    D
        INX    H
        INX    SP
        DCX    B
        DCX    D
        DCX    H
        DCX    SP
        DAD    B
        DAD    D
        DAD    H
        DAD    SP
        DAA    
        CMA    
        STC    
        CMC    
        RLC    
        RRC    
        RAL    
        RAR    
        JMP    #1234
        JNZ    #1234
        JZ     #1234
        JNC    #1234
        JC     #1234
        JPO    #1234
        JPE    #1234
        JP     #1234
        JM     #1234
        CALL   #2345
        CNZ    #2345
        CZ     #2345
        CNC    #2345
        CC     #2345
        CPO    #2345
        CPE    #2345
        CP     #2345
        CM     #2345
        RET    
        RNZ    
        RZ     
        RNC    
        RC     
        RPO    
        RPE    
        RP     
        RM     
        RST    0
        RST    1
        RST    2
        RST    3
        RST    4
        RST    5
        RST    6
        RST    7
        PCHL   
        PUSH   B
        POP    B
        PUSH   D
        POP    D
        PUSH   H
        POP    H
        PUSH   PSW
        POP    PSW
        XTHL   
        SPHL   
        IN     #10
        OUT    #11
        EI     
        DI     
        HLT    
        NOP    
        RIM    
        SIM    
        .END
