// Decimal-mode ADC and SBC on A and P: the classic model's adjustment of the
// binary result (as the 8086's DAA and DAS), and the chips' own, invalid
// digits included.  The chips' sequences are those measured on real NMOS
// 6502 and 65C02 parts and published by Bruce Clark ("Decimal Mode",
// 6502.org, appendix A).  Out of line: decimal mode is rare, and the run
// loop's registers then never have their address taken.
#pragma once
#include <cstdint>

#include "emulator/cpu/cpu.h"

struct Accumulator {
    uint8_t a, p;
};

constexpr uint8_t with_flag(uint8_t p, uint8_t flag, bool on)
{
    return uint8_t((p & ~flag) | (-uint8_t(on) & flag));
}

constexpr uint8_t with_nz(uint8_t p, uint8_t value)
{
    return uint8_t((p & ~(FLAG_N | FLAG_Z)) | (value & FLAG_N) | (value == 0 ? FLAG_Z : 0));
}

// Classic: V from the unadjusted sum, as in binary mode.
[[gnu::noinline]] inline Accumulator adc_decimal_classic(Accumulator r, uint8_t m)
{
    int carry_in = r.p & FLAG_C;
    int s = r.a + m + carry_in;
    uint8_t low = uint8_t(s);
    r.p = with_flag(r.p, FLAG_V, (~(r.a ^ m) & (r.a ^ low) & 0x80) != 0);
    bool half = (r.a & 0x0F) + (m & 0x0F) + carry_in > 0x0F;
    uint8_t result = low;
    if ((low & 0x0F) > 9 || half)
        result = uint8_t(result + 0x06);
    r.p = with_flag(r.p, FLAG_C, low > 0x99 || s > 0xFF);
    if (low > 0x99 || s > 0xFF)
        result = uint8_t(result + 0x60);
    r.a = result;
    r.p = with_nz(r.p, result);
    return r;
}

[[gnu::noinline]] inline Accumulator sbc_decimal_classic(Accumulator r, uint8_t m)
{
    int borrow_in = 1 - (r.p & FLAG_C);
    int d = r.a - m - borrow_in;
    uint8_t low = uint8_t(d);
    r.p = with_flag(r.p, FLAG_V, ((r.a ^ m) & (r.a ^ low) & 0x80) != 0);
    bool borrow = d < 0;
    bool half_borrow = (r.a & 0x0F) - (m & 0x0F) - borrow_in < 0;
    uint8_t result = low;
    bool b = borrow;
    if ((low & 0x0F) > 9 || half_borrow) {
        result = uint8_t(low - 0x06);
        b = borrow || low < 0x06;
    }
    if (low > 0x99 || borrow) {
        result = uint8_t(result - 0x60);
        b = true;
    }
    r.p = with_flag(r.p, FLAG_C, !b);
    r.a = result;
    r.p = with_nz(r.p, result);
    return r;
}

// The chips' ADC: both add the low digits and adjust them (a digit sum of
// 10 or more gains 6 and carries), then add the high digits; A and C come
// from adjusting that sum when it is A0 or more.  The NMOS part takes N and
// V from the sum before the high adjustment and Z from the binary sum; the
// 65C02 takes N and Z from A (V as the NMOS part) and spends a cycle more.
[[gnu::noinline]] inline Accumulator adc_decimal_chip(Accumulator r, uint8_t m)
{
    uint8_t a = r.a;
    int carry_in = r.p & FLAG_C;
    int low = (a & 0x0F) + (m & 0x0F) + carry_in;
    if (low >= 0x0A)
        low = ((low + 0x06) & 0x0F) + 0x10;
    int sum = (a & 0xF0) + (m & 0xF0) + low;                      // Clark's sequence 1
    int signed_sum = int8_t(a & 0xF0) + int8_t(m & 0xF0) + low;   // sequence 2
    r.p = with_flag(r.p, FLAG_V, signed_sum < -128 || signed_sum > 127);
    if (sum >= 0xA0)
        sum += 0x60;
    r.p = with_flag(r.p, FLAG_C, sum >= 0x100);
    r.a = uint8_t(sum);
#if VANDOR_BUILD == 8
    r.p = with_flag(r.p, FLAG_N, signed_sum & 0x80);
    r.p = with_flag(r.p, FLAG_Z, uint8_t(a + m + carry_in) == 0);
#else
    r.p = with_nz(r.p, r.a);
#endif
    return r;
}

// The chips' SBC: C, V (and on the NMOS part N and Z) from the binary
// difference.  The NMOS part subtracts digit by digit, taking 6 from a low
// digit that borrowed (and borrowing from the high digits) and 60 from a
// negative result; the 65C02 adjusts the binary difference instead, 60 when
// it is negative and then 6 when the low digits borrowed, so invalid digits
// differ between the two.
[[gnu::noinline]] inline Accumulator sbc_decimal_chip(Accumulator r, uint8_t m)
{
    uint8_t a = r.a;
    int borrow_in = 1 - (r.p & FLAG_C);
    int binary = a - m - borrow_in;
    r.p = with_flag(r.p, FLAG_C, binary >= 0);
    r.p = with_flag(r.p, FLAG_V, ((a ^ m) & (a ^ binary) & 0x80) != 0);
    int low = (a & 0x0F) - (m & 0x0F) - borrow_in;
#if VANDOR_BUILD == 8
    if (low < 0)
        low = ((low - 0x06) & 0x0F) - 0x10;                       // sequence 3
    int result = (a & 0xF0) - (m & 0xF0) + low;
    if (result < 0)
        result -= 0x60;
    r.a = uint8_t(result);
    r.p = with_nz(r.p, uint8_t(binary));
#else
    int result = binary;                                          // sequence 4
    if (result < 0)
        result -= 0x60;
    if (low < 0)
        result -= 0x06;
    r.a = uint8_t(result);
    r.p = with_nz(r.p, r.a);
#endif
    return r;
}
