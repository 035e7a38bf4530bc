// The file system of the machine the program runs on, whichever that is.
#pragma once

#include <memory>

#include "engine/file_system.h"
#include "platform/temp_files.h"

namespace skarvel {

std::unique_ptr<FileSystem> MakeNativeFileSystem(TempFiles& temp_files);

}  // namespace skarvel
