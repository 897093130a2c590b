// Splitting a shader file into its stages.
#include <gtest/gtest.h>

#include "platform/render/ShaderSource.h"

namespace {
const char* kGood = R"(// two passes
#version 330 core
uniform vec4 _offsets;
#vertex
void main() {}
#pass First
out vec4 a;
void main() {}
  #pass   Second
void main() {}
)";
}

TEST(ShaderSource, EachStageStartsWithTheVersionAndKeepsTheFilesLineNumbers) {
    std::string error;
    auto s = ShaderSource::Parse(kGood, &error);
    ASSERT_TRUE(s) << error;
    ASSERT_EQ(s->passes.size(), 2u);
    EXPECT_EQ(s->passes[0].name, "First");
    EXPECT_EQ(s->passes[1].name, "Second");
    EXPECT_EQ(s->vertex,
              "#version 330 core\n#line 1\n// two passes\n\nuniform vec4 _offsets;\n#line 5\nvoid main() {}\n");
    EXPECT_EQ(s->passes[0].fragment,
              "#version 330 core\n#line 1\n// two passes\n\nuniform vec4 _offsets;\n#line 7\nout vec4 a;\nvoid "
              "main() {}\n");
    // The text ends in a newline, and the empty piece after it is kept as a last line, hence two
    // newlines at the end.
    EXPECT_EQ(s->passes[1].fragment.substr(s->passes[1].fragment.find("#line 10")), "#line 10\nvoid main() {}\n\n");
}

TEST(ShaderSource, WithoutAVertexSectionTheBlitsStandardStageIsUsed) {
    std::string error;
    auto s = ShaderSource::Parse("#version 330 core\nuniform float k;\n#pass Only\nin vec2 vUv;\n", &error);
    ASSERT_TRUE(s) << error;
    // A rfind from position 0 that returns 0 means "starts with"; the shared uniform must reach
    // the standard stage too.
    EXPECT_EQ(s->vertex.rfind("#version 330 core\n#line 1\n\nuniform float k;\n", 0), 0u) << s->vertex;
    EXPECT_NE(s->vertex.find("layout(location = 0) in vec2 aPos;"), std::string::npos);
    EXPECT_NE(s->vertex.find("out vec2 vUv;"), std::string::npos);
    ASSERT_EQ(s->passes.size(), 1u);
    EXPECT_EQ(s->passes[0].fragment, "#version 330 core\n#line 1\n\nuniform float k;\n#line 4\nin vec2 vUv;\n\n");
}

namespace {
struct BadCase {
    const char* text;
    const char* error;
};
// GoogleTest finds this by argument lookup and prints the expected message as the parameter
// instead of its raw bytes.
void PrintTo(const BadCase& c, std::ostream* os) { *os << c.error; }

class BadShaderText : public ::testing::TestWithParam<BadCase> {};
}  // namespace

TEST_P(BadShaderText, IsRefusedWithTheReason) {
    std::string error;
    EXPECT_FALSE(ShaderSource::Parse(GetParam().text, &error));
    EXPECT_EQ(error, GetParam().error);
}

// Some texts hold two faults, which fixes the order of checks: a repeated #vertex without any
// #pass is reported by its line, not as a missing pass.
INSTANTIATE_TEST_SUITE_P(
    Faults, BadShaderText,
    ::testing::Values(
        BadCase{"#vertex\n#pass A\n", "no #version line before the stages"},
        BadCase{"#version 330 core\n#vertex\n", "no #pass section"},
        BadCase{"#version 330 core\n#vertex\n#vertex\n", "line 3: a second #vertex section"},
        BadCase{"#version 330 core\n#vertex main\n", "line 2: #vertex takes no name"},
        BadCase{"#version 330 core\n#vertex\n#pass\n", "line 3: #pass needs a name"},
        BadCase{"#version 330 core\n#vertex\n#pass Two words\n", "line 3: a pass name is one word: \"Two words\""},
        BadCase{"#version 330 core\n#vertex\n#pass A\n#pass A\n", "line 4: a second pass named \"A\""},
        BadCase{"#version 330 core\n#version 330 core\n", "line 2: a second #version line"},
        BadCase{"#vertex\n#version 330 core\n", "line 2: #version belongs before the first #vertex or #pass"}));
