/*
 * Returns the first existing folder of two candidates built from the running program's resolved
 * path, else a fixed path that is not checked for existence.
 */
#include "app/stages_dir.h"

#include <filesystem>
#include <system_error>

namespace qt {

std::string ShippedStagesDir() {
  namespace fs = std::filesystem;
  std::error_code ec;
  fs::path exe = fs::read_symlink("/proc/self/exe", ec);
  if (!ec)
    for (const fs::path& candidate :
         {exe.parent_path() / "stages",
          exe.parent_path() / ".." / "share" / "quarterturn" / "stages"})
      if (fs::is_directory(candidate, ec)) return candidate.string();
#ifdef QT_SOURCE_STAGES_DIR
  return QT_SOURCE_STAGES_DIR;
#else
  return "stages";
#endif
}

}  // namespace qt
