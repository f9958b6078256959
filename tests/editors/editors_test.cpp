// The editor support files: the sample that shows every token class is a
// program plex assembles cleanly, and the TextMate grammar is valid JSON
// whose patterns all name a scope.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cstdio>
#include <fstream>
#include <string>
#include <unistd.h>

namespace {

std::string run(const std::string& command, int& status) {
    std::string output;
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) return output;
    char buffer[512];
    size_t got;
    while ((got = fread(buffer, 1, sizeof buffer, pipe)) > 0) output.append(buffer, got);
    status = pclose(pipe);
    return output;
}

TEST(Editors, SampleAssemblesWithoutErrors) {
    std::string out = "/tmp/editors_sample_" + std::to_string(getpid());
    int status = -1;
    std::string text = run(std::string("cd ") + SOURCE_DIR + " && PLEXTABS=tables " BIN_DIR "/plex -65 editors/sample.asm " +
                               out + ".hex " + out + ".lst 2>&1",
                           status);
    EXPECT_EQ(status, 0) << text;
    EXPECT_NE(text.find("Number of errors = 0"), std::string::npos) << text;
    std::remove((out + ".hex").c_str());
    std::remove((out + ".lst").c_str());
}

// Every pattern of the grammar, however deep, gives a scope or captures
// that do, so no token class is left uncoloured by a typing slip.
void check_patterns(const nlohmann::json& node, int& checked) {
    if (node.is_object()) {
        if (node.contains("match") || node.contains("begin")) {
            EXPECT_TRUE(node.contains("name") || node.contains("captures")) << node.dump();
            ++checked;
        }
        for (const auto& item : node.items()) check_patterns(item.value(), checked);
    } else if (node.is_array()) {
        for (const auto& item : node) check_patterns(item, checked);
    }
}

TEST(Editors, TextMateGrammarIsValid) {
    std::ifstream file(std::string(SOURCE_DIR) + "/editors/textmate/plex.tmLanguage.json");
    ASSERT_TRUE(file) << "grammar missing";
    nlohmann::json grammar = nlohmann::json::parse(file, nullptr, false);
    ASSERT_FALSE(grammar.is_discarded());
    EXPECT_EQ(grammar["scopeName"], "source.asm.plex");
    int checked = 0;
    check_patterns(grammar["repository"], checked);
    EXPECT_GT(checked, 10);
}

}  // namespace
