#include "download/curl_library.h"

#include <dlfcn.h>

#include <string>

#include "download/http_client.h"

namespace download {
namespace {

std::string LoadFailure(const char* file_name) {
  const char* reason = ::dlerror();
  return std::string("cannot load ") + file_name + ": " + (reason != nullptr ? reason : "?");
}

}  // namespace

void CurlLibrary::Unloader::operator()(void* handle) const { ::dlclose(handle); }

CurlLibrary::CurlLibrary(const char* file_name) {
  // RTLD_LOCAL: its symbols serve only these pointers, never another library's lookups.
  handle_.reset(::dlopen(file_name, RTLD_NOW | RTLD_LOCAL));
  if (!handle_) throw DownloadError(LoadFailure(file_name));
#define DOWNLOAD_CURL_RESOLVE(name)                                               \
  name = reinterpret_cast<decltype(name)>(::dlsym(handle_.get(), "curl_" #name)); \
  if (name == nullptr) throw DownloadError(LoadFailure(file_name));
  DOWNLOAD_CURL_FUNCTIONS(DOWNLOAD_CURL_RESOLVE)
#undef DOWNLOAD_CURL_RESOLVE
}

const CurlLibrary& CurlLibrary::Get() {
  // A static's initialisation runs once, other threads waiting; when it throws, the next call
  // runs it again. curl_global_init is not thread-safe itself, hence here.
  static const CurlLibrary* const library = [] {
    auto loaded = std::make_unique<CurlLibrary>(kFileName);
    const CURLcode code = loaded->global_init(CURL_GLOBAL_DEFAULT);
    if (code != CURLE_OK) {
      throw DownloadError(std::string("cannot initialise ") + kFileName + ": " +
                          loaded->easy_strerror(code));
    }
    return loaded.release();
  }();
  return *library;
}

}  // namespace download
