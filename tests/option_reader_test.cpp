// The command line the tools share: options as "--name=value" or "--name value",
// "--" ending them, operands in their order, and the usage errors in the tools' own
// words; then the values the options take.

#include "tools/common/option_reader.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "tools/common/option_values.h"
#include "tools/common/palette_option.h"
#include "tools/common/synthesis_values.h"

namespace molvex::cli {
namespace {

// Feeds argument lists to ReadArguments with a table of two options, and single texts to the value
// parsers, and compares what comes back. Read turns one call of the reader into plain values: its
// handler records the accepted options, and the operands and the error land beside them. The
// parser tests call their functions directly, where a refusal is std::nullopt or, for the palette
// option, a message. In the table, true marks an option that wants a value, so --count needs one
// and --quiet takes none.
constexpr OptionSpec kOptions[] = {{"count", true}, {"quiet", false}};

// What the reader handed on: each option as "name=value", the operands, the error.
struct Reading {
    std::vector<std::string> options;
    std::vector<std::string> operands;
    std::string error;
};

Reading Read(const std::vector<std::string>& arguments) {
    Reading reading;
    // An empty string accepts the option and other text refuses it. The refusal returns before
    // push_back, so a refused option is not recorded. Both returns must be std::string for the
    // lambda's return type to be deduced.
    const auto handle = [&reading](std::string_view name, const std::string& value) {
        if (value == "bad") return "--" + std::string(name) + " refuses 'bad'";
        reading.options.push_back(std::string(name) + "=" + value);
        return std::string();
    };
    reading.error = ReadArguments(arguments, kOptions, handle, reading.operands);
    return reading;
}

TEST(OptionReader, TakesValuesInEitherSpellingAndKeepsOperandsInOrder) {
    // A lone "-" is an operand, and --count given twice reaches the handler twice, in order, with
    // neither value dropped.
    const Reading reading = Read({"a", "--count=3", "-", "--quiet", "--count", "4", "b"});
    EXPECT_EQ(reading.error, "");
    EXPECT_EQ(reading.options, (std::vector<std::string>{"count=3", "quiet=", "count=4"}));
    EXPECT_EQ(reading.operands, (std::vector<std::string>{"a", "-", "b"}));
}

TEST(OptionReader, ADoubleDashEndsTheOptions) {
    // Only the first "--" is consumed; the second comes after the end of the options and is an
    // operand like "--count=3".
    const Reading reading = Read({"--quiet", "--", "--count=3", "--"});
    EXPECT_EQ(reading.error, "");
    EXPECT_EQ(reading.options, (std::vector<std::string>{"quiet="}));
    EXPECT_EQ(reading.operands, (std::vector<std::string>{"--count=3", "--"}));
}

TEST(OptionReader, AnEmptyValueAfterTheEqualsSignIsAValue) {
    EXPECT_EQ(Read({"--count="}).options, (std::vector<std::string>{"count="}));
    // An empty argument still counts as the value, unlike a --count with nothing after it, which
    // is an error.
    EXPECT_EQ(Read({"--count", ""}).options, (std::vector<std::string>{"count="}));
}

TEST(OptionReader, RefusesWhatIsNoOptionOfTheTool) {
    const std::vector<std::pair<std::vector<std::string>, std::string>> cases = {
        {{"-q"}, "unknown option '-q'"},
        {{"--loud"}, "unknown option '--loud'"},
        {{"--loud=yes"}, "unknown option '--loud'"},
        {{"--quiet=yes"}, "option '--quiet' takes no value"},
        {{"a", "--count"}, "option '--count' wants a value"},
        {{"--count=bad", "--quiet"}, "--count refuses 'bad'"},
    };
    // The error names the option without its "=yes", and the handler's own refusal comes back word
    // for word.
    for (const auto& [arguments, error] : cases) {
        const Reading reading = Read(arguments);
        EXPECT_EQ(reading.error, error) << arguments.front();
        EXPECT_TRUE(reading.options.empty()) << arguments.front();
    }
}

TEST(OptionReader, StopsAtTheFirstError) {
    // What came before the error stays recorded; the unknown --loud and the operand after it are
    // not reached.
    const Reading reading = Read({"--quiet", "--count=bad", "--loud", "a"});
    EXPECT_EQ(reading.error, "--count refuses 'bad'");
    EXPECT_EQ(reading.options, (std::vector<std::string>{"quiet="}));
    EXPECT_TRUE(reading.operands.empty());
}

TEST(OptionValues, WholeNumbersHaveNoSignNorFraction) {
    EXPECT_EQ(ParseWholeWithin("7", 1, 8), 7);
    EXPECT_EQ(ParseWholeWithin("1", 1, 8), 1);
    EXPECT_EQ(ParseWholeWithin("8", 1, 8), 8);
    // 0 and 9 lie just outside 1 to 8, and the last text is too large for a 32-bit int, so it must
    // be refused and not wrapped into the range.
    for (const char* refused : {"0", "9", "+7", "7.0", " 7", "7 ", "", "x", "99999999999"}) {
        EXPECT_EQ(ParseWholeWithin(refused, 1, 8), std::nullopt) << refused;
    }
    EXPECT_EQ(ParseCount("0"), 0);
    EXPECT_EQ(ParseCount("-0"), std::nullopt);
    EXPECT_EQ(ParseCount("-1"), std::nullopt);
    // The largest seed is 2^32 - 1; one more is refused below.
    EXPECT_EQ(ParseSeed("4294967295"), 4294967295u);
    EXPECT_EQ(ParseSeed("0"), 0u);
    for (const char* refused : {"4294967296", "-1", "+1", "", "1e3"}) {
        EXPECT_EQ(ParseSeed(refused), std::nullopt) << refused;
    }
}

TEST(OptionValues, NumbersAreFiniteAndWholeText) {
    // Compared exactly, so the parser must give the same double as the compiler does for the
    // literal.
    EXPECT_EQ(ParseNumber("0.25"), 0.25);
    EXPECT_EQ(ParseNumber("1e-2"), 0.01);
    // 1e999 is well formed but beyond the range of a double, so it is refused like "inf".
    for (const char* refused : {"+1", "1x", "", "inf", "nan", "1e999"}) {
        EXPECT_EQ(ParseNumber(refused), std::nullopt) << refused;
    }
    EXPECT_EQ(NotValue("x"), ", not 'x'");
    EXPECT_EQ(Lowercase("MiXeD"), "mixed");
}

TEST(OptionValues, SynthesisSettings) {
    EXPECT_EQ(ParseNearBlack("Black"), true);
    EXPECT_EQ(ParseNearBlack("WHITE"), false);
    EXPECT_EQ(ParseNearBlack("grey"), std::nullopt);
    // Both ends of the range 0 to 1 are allowed.
    EXPECT_EQ(ParseDepthOfField("0"), 0.0);
    EXPECT_EQ(ParseDepthOfField("1"), 1.0);
    EXPECT_EQ(ParseDepthOfField("1.01"), std::nullopt);
    EXPECT_EQ(ParseDepthOfField("-0.1"), std::nullopt);
    for (int n : {1, 2, 4, 8}) EXPECT_EQ(ParseOversample(std::to_string(n)), n);
    // 3 lies between accepted values and is still refused: the factor must be 1, 2, 4 or 8.
    for (const char* refused : {"0", "3", "16", "+2", "-2", ""}) {
        EXPECT_EQ(ParseOversample(refused), std::nullopt) << refused;
    }
}

// ApplyPaletteOption is handed this test's own type, so it has to find the three settings by these
// field names; renaming one here breaks the call.
struct Palette {
    PaletteChoice palette = PaletteChoice::kPattern;
    int randomDigit = 0;
    std::string colourMapFile;
};

TEST(PaletteOption, ChoosesAndKeepsWhatTheChoiceDoesNotName) {
    Palette options;
    EXPECT_EQ(ApplyPaletteOption("Random:5", options), "");
    EXPECT_EQ(options.palette, PaletteChoice::kRandom);
    EXPECT_EQ(options.randomDigit, 5);
    // The word before the colon is matched without regard to case, but the file name keeps its
    // capitals. The digit 5 from the earlier choice is left alone.
    EXPECT_EQ(ApplyPaletteOption("MAP:My.Map", options), "");
    EXPECT_EQ(options.palette, PaletteChoice::kColourMap);
    EXPECT_EQ(options.colourMapFile, "My.Map");
    EXPECT_EQ(options.randomDigit, 5);
    EXPECT_EQ(ApplyPaletteOption("pattern", options), "");
    EXPECT_EQ(options.palette, PaletteChoice::kPattern);
    // 9 is one past the last digit, "random:10" has two digits, and "random:" and "map:" name
    // nothing.
    for (const char* refused : {"random:9", "random:", "random:10", "map:", "none"}) {
        EXPECT_EQ(ApplyPaletteOption(refused, options),
                  std::string("--palette wants pattern, random:0 to random:8 or map:FILE, not '") +
                      refused + "'");
    }
    EXPECT_EQ(options.palette, PaletteChoice::kPattern);
}

}  // namespace
}  // namespace molvex::cli
