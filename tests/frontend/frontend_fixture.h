// A fresh machine and PC screen in a temporary directory of its own, for
// the loaders and profiles, whose messages land on the emulated screen.
#pragma once
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <string>

#include "emulator/machine/keyboard.h"
#include "emulator/machine/memory.h"
#include "emulator/pc/console.h"
#include "emulator/pc/host_keyboard.h"
#include "emulator/pc/pc.h"
#include "emulator/state/settings.h"

class FrontendFixture : public ::testing::Test {
protected:
    std::string directory;
    char previous[4096];

    void SetUp() override {
        char pattern[] = "/tmp/vandor_frontend_XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        directory = pattern;
        ASSERT_NE(getcwd(previous, sizeof previous), nullptr);
        ASSERT_EQ(chdir(directory.c_str()), 0);
        fresh();
    }
    // The machine, the settings and the screen as at program start.
    void fresh() {
        pc_reset_host();
        memory_reset();
        settings_reset();
        keyboard_reset();
        host_keyboard_reset();
        host_kind = HOST_MEMORY;
        console_set_attribute(0x07);
        console_window(1, 1, 80, 25);
        console_clear();
    }
    void TearDown() override {
        if (chdir(previous) != 0) ADD_FAILURE();
        std::string command = "rm -rf '" + directory + "'";
        if (system(command.c_str()) != 0) ADD_FAILURE();
    }
    static void write_file(const std::string& name, const std::string& content) {
        FILE* file = fopen(name.c_str(), "wb");
        ASSERT_NE(file, nullptr);
        fwrite(content.data(), 1, content.size(), file);
        fclose(file);
    }
    // The whole text screen, rows joined by "|", trailing blanks trimmed.
    static std::string screen_text() {
        std::string text;
        for (int row = 0; row < PC_TEXT_ROWS; row++) {
            std::string line;
            for (int column = 0; column < PC_TEXT_COLUMNS; column++)
                line += static_cast<char>(pc_video.ram[(row * PC_TEXT_COLUMNS + column) * 2]);
            while (!line.empty() && (line.back() == ' ' || line.back() == '\0')) line.pop_back();
            text += line + "|";
        }
        while (text.size() > 1 && text.compare(text.size() - 2, 2, "||") == 0) text.pop_back();
        return text;
    }
};
