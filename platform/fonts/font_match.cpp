// Face names to font files through fontconfig. The name is given to fontconfig as a family
// value, never parsed as a pattern, so no text the host passes can add properties to the
// request. Wine's fonts (Tahoma among them) live outside fontconfig's folders on Debian and
// are added to our own configuration.
#include <fontconfig/fontconfig.h>

#include <filesystem>
#include <mutex>

#include "platform/fonts/font_internal.h"

namespace pfonts {

namespace {

constexpr const char* kWineFontFolder = "/usr/share/wine/fonts";

// Some of Wine's .ttf files hold bitmaps only. Left out, their names keep fontconfig's own
// substitutes (Courier, System ...) instead of matching faces FreeType cannot scale.
bool IsScalable(const char* file) {
  int count = 0;
  FcPattern* p = FcFreeTypeQuery(reinterpret_cast<const FcChar8*>(file), 0, nullptr, &count);
  if (!p) return false;
  FcBool scalable = FcFalse;
  FcPatternGetBool(p, FC_SCALABLE, 0, &scalable);
  FcPatternDestroy(p);
  return scalable == FcTrue;
}

FcConfig* Config() {
  static FcConfig* config = [] {
    FcConfig* c = FcInitLoadConfigAndFonts();
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(kWineFontFolder, error)) {
      if (entry.path().extension() == ".ttf" && IsScalable(entry.path().c_str()))
        FcConfigAppFontAddFile(c, reinterpret_cast<const FcChar8*>(entry.path().c_str()));
    }
    return c;
  }();
  return config;
}

std::mutex& FontconfigLock() {
  static std::mutex m;
  return m;
}

}  // namespace

FaceChoice MatchFace(const std::string& face_name, int weight, bool italic) {
  std::lock_guard<std::mutex> lock(FontconfigLock());
  FaceChoice choice;
  FcConfig* config = Config();
  if (!config) return choice;
  FcPattern* pattern = FcPatternCreate();
  const std::string family = face_name.empty() ? "sans-serif" : face_name;
  FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(family.c_str()));
  FcPatternAddInteger(pattern, FC_WEIGHT, FcWeightFromOpenType(weight < 1 ? FW_NORMAL : weight > 1000 ? 1000 : weight));
  FcPatternAddInteger(pattern, FC_SLANT, italic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
  FcPatternAddBool(pattern, FC_SCALABLE, FcTrue);
  FcConfigSubstitute(config, pattern, FcMatchPattern);
  FcDefaultSubstitute(pattern);
  FcResult result;
  FcPattern* match = FcFontMatch(config, pattern, &result);
  FcPatternDestroy(pattern);
  if (!match) return choice;
  FcChar8* file = nullptr;
  FcChar8* matched_family = nullptr;
  int index = 0, matched_weight = FC_WEIGHT_REGULAR, slant = FC_SLANT_ROMAN;
  if (FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch) choice.file = reinterpret_cast<char*>(file);
  if (FcPatternGetString(match, FC_FAMILY, 0, &matched_family) == FcResultMatch)
    choice.family = reinterpret_cast<char*>(matched_family);
  FcPatternGetInteger(match, FC_INDEX, 0, &index);
  FcPatternGetInteger(match, FC_WEIGHT, 0, &matched_weight);
  FcPatternGetInteger(match, FC_SLANT, 0, &slant);
  choice.index = index;
  choice.is_bold = matched_weight >= FC_WEIGHT_DEMIBOLD;
  choice.is_italic = slant != FC_SLANT_ROMAN;
  FcBool embolden = FcFalse;
  choice.synthetic_bold = FcPatternGetBool(match, FC_EMBOLDEN, 0, &embolden) == FcResultMatch && embolden;
  FcMatrix* matrix = nullptr;
  choice.synthetic_slant = FcPatternGetMatrix(match, FC_MATRIX, 0, &matrix) == FcResultMatch && matrix->xy != 0;
  FcPatternDestroy(match);
  return choice;
}

}  // namespace pfonts
