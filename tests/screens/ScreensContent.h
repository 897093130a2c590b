// Every screens test plays from one made-up content folder: a level table
// whose rows exercise the progression and the failure paths, the shipped start
// scene and level select template, and tiny level scenes. The level table is
// read once per process, so the folder is in place before any test runs.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

class ScreensContent : public ::testing::Environment {
public:
    void SetUp() override;
    void TearDown() override;

    static const std::filesystem::path& Root();
    // Writes a level scene holding one object named after the scene.
    static void WriteLevelScene(const std::string& name);
    static void RemoveScene(const std::string& name);
};
