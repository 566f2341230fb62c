#include "render/shaders.h"

#include <gtest/gtest.h>

#include <regex>
#include <set>
#include <string>
#include <vector>

namespace qt::render::shaders {
namespace {

// The non-sampler uniforms a shader pair declares, by name (array brackets dropped).
std::set<std::string> Declared(const char* vertex, const char* fragment) {
  std::set<std::string> names;
  const std::regex declaration(R"(uniform\s+(\w+)\s+(\w+)\s*(\[[^\]]*\])?\s*;)");
  for (const char* source : {vertex, fragment}) {
    std::string text = source;
    for (std::sregex_iterator it(text.begin(), text.end(), declaration), end; it != end; ++it)
      if ((*it)[1].str().rfind("sampler", 0) != 0) names.insert((*it)[2].str());
  }
  return names;
}

template <class Uniform>
std::set<std::string> Listed() {
  const auto& names = NamesOf(Uniform{});
  return {std::begin(names), std::end(names)};
}

// A name the renderer lists but the shader lacks is silently never set (location -1); a
// uniform the shader declares but the list lacks can never be set at all.
TEST(ShaderUniforms, EachListNamesExactlyWhatItsShadersDeclare) {
  struct Case {
    const char* shader;
    std::set<std::string> listed;
    std::set<std::string> declared;
  };
  const std::vector<Case> cases = {
      {"lit", Listed<LitUniform>(), Declared(kLitVertex, kLitFragment)},
      {"shadow", Listed<ShadowUniform>(), Declared(kShadowVertex, kShadowFragment)},
      {"unlit", Listed<UnlitUniform>(), Declared(kUnlitVertex, kUnlitFragment)},
      {"sky", Listed<SkyUniform>(), Declared(kSkyVertex, kSkyFragment)},
      {"ui", Listed<UiUniform>(), Declared(kUiVertex, kUiFragment)},
  };
  for (const Case& c : cases) EXPECT_EQ(c.listed, c.declared) << c.shader;
}

}  // namespace
}  // namespace qt::render::shaders
