// Expressions: strictly left to right, the Atom's number notation, and the
// errors of the evaluator with the values it still yields.
#include <gtest/gtest.h>

#include "plex_harness.h"

namespace {

// Rows share one assembled source whose status must be 0, so an expression that reports an error
// belongs in ExprErrorCase instead.
struct ExprCase {
    const char* text;
    const char* value;        // as the long label table prints it
};

// A value right after a value replaces it, so "2 3" gives 3, and in "2*+3" the * is read as the
// location: #1234+3 = 1237. Without a suffix the digits count in tens, A being ten: 1A = 1*10+10 =
// 20 = 0014. Results wrap at 32 bits, as 0FFFFFFFFH+2 = 1 shows, and a stray closing parenthesis
// ends "1+2)+100" at 3.
const ExprCase expr_cases[] = {
    {"1+2*3", "0009"},         {"1+(2*3)", "0007"},      {"10-2-3", "0005"},
    {"-5", "FFFFFFFB"},        {"~0", "FFFFFFFF"},       {"2 ~0", "FFFFFFFF"},
    {"#1F", "001F"},           {"#", "1234"},            {"$17", "000F"},
    {"$", "0000"},             {"$19", "0011"},          {"%1010", "000A"},
    {"1010B", "000A"},         {"0FFH", "00FF"},         {"12D", "000C"},
    {"17Q", "000F"},           {"17O", "000F"},          {"0BH", "000B"},
    {"1A", "0014"},            {"'A'", "0041"},          {"'A", "0041"},
    {"7 % 3", "0001"},         {"%11", "0003"},          {"% 11", "000B"},
    {"* + 2", "1236"},         {"2*3", "0006"},          {"2 * (1+1)", "0004"},
    {"2 * $10", "0010"},       {"2 * #10", "0010"},      {"2*+3", "1237"},
    {"5 > 3", "0001"},         {"3 >= 4", "0000"},       {"1 << 4", "0010"},
    {"-16 >> 2", "FFFFFFFC"},  {"1 << 40", "0000"},      {"-1 >> 40", "FFFFFFFF"},
    {"-7/2", "FFFFFFFD"},      {"-7%2", "FFFFFFFF"},     {"6&3", "0002"},
    {"6|3", "0007"},           {"6^3", "0005"},          {"3=3", "0001"},
    {"3==3", "0001"},          {"3!=3", "0000"},         {"3!4", "0001"},
    {"2<3", "0001"},           {"3<=3", "0001"},         {"0FFFFFFFFH+2", "0001"},
    {"--5", "0005"},           {"1-~0", "0002"},         {"(1+2)*(3+4)", "0015"},
    {"2 3", "0003"},           {"'A'+1", "0042"},        {"1+2)+100", "0003"},
};

TEST(Expressions, EvaluateStrictlyLeftToRightInAtomNotation)
{
    // The origin supplies the 1234 that * and a lone # yield; the equates after it emit no bytes,
    // so it holds for all rows.
    std::string src = " .ORG #1234\n";
    int n = 0;
    for (const ExprCase& c : expr_cases) src += "E" + std::to_string(++n) + " = " + c.text + "\n";
    src += " .END\n";
    PlexRun r = plex(src, "-65 -ll");
    EXPECT_EQ(r.status, 0) << r.out;
    // Counting restarts so that E1 meets the first row again; both loops must walk the table in
    // the same order.
    n = 0;
    for (const ExprCase& c : expr_cases)
        EXPECT_EQ(long_label_value(r.lst, "E" + std::to_string(++n)), c.value) << c.text;
}

struct ExprErrorCase {
    const char* text;
    const char* value;
    std::vector<std::string> errors;
};

TEST(Expressions, ErrorsAreReportedInPassTwoAndEvaluationGoesOn)
{
    // The full list is compared, so a message repeated in both passes would fail its row. A
    // missing label counts as #20000, hence NOWHERE+1 = 20001.
    const ExprErrorCase cases[] = {
        {"@5", "0005", {"plex: Unknown token: (@) Line 0001", "plex: Unknown token.     Line 0001"}},
        {"2+", "0002", {"plex: Invalid token where value expected: (+) Line 0001"}},
        {"2-+3", "0003", {"plex: Binary operator where a value expected: (+) Line 0001"}},
        {"NOWHERE+1", "20001", {"plex: Label not found: (NOWHERE) Line 0001"}},
        {"5/0", "0000", {"plex: Division by zero.  Line 0001"}},
    };
    for (const ExprErrorCase& c : cases) {
        PlexRun r = plex(std::string("X = ") + c.text + "\n .END\n", "-65 -ll");
        EXPECT_EQ(long_label_value(r.lst, "X"), c.value) << c.text;
        EXPECT_EQ(error_lines(r.out), c.errors) << c.text;
        // The row with two errors ends with 1 as well, so the status is no error count.
        EXPECT_EQ(r.status, 1);
    }
}

TEST(Expressions, ForwardReferenceIsSilentInPassOneAndResolvedInPassTwo)
{
    // .WORD takes two bytes whatever its operand, so not knowing LATER in pass 1 moves no address;
    // pass 2 writes #4321 low byte first.
    PlexRun r = plex(" .WORD LATER\nLATER = #4321\n .END\n");
    EXPECT_EQ(r.status, 0) << r.out;
    EXPECT_EQ(intel_bytes(r.obj), "21 43");
}

TEST(Expressions, StrictChecksOnInstructionOperands)
{
    PlexRun r = plex(" LDA (#1234)\n LDA *+3\n .END\n", "-65 -a9");
    EXPECT_EQ(error_lines(r.out),
              (std::vector<std::string>{
                  "plex: Invalid operand.  No indirection for this instruction. ((#1234)) Line 0001",
                  "plex: Non-unary operator at beginning of expression. (*+3) Line 0002"}));
    // Without the mask the same source is clean.
    EXPECT_EQ(plex(" LDA (#1234)\n LDA *+3\n .END\n").status, 0);
}

} // namespace
