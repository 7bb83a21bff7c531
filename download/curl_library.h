// libcurl, loaded at run time: until its first download a program (the fetchlinks window at
// start) does not map it and the TLS, Kerberos, LDAP and SSH libraries it pulls in.
#pragma once

#include <curl/curl.h>

#include <memory>

namespace download {

// The libcurl functions the download code calls, as X(name) for curl_name. A new call is one
// more line here; its type comes from <curl/curl.h>.
#define DOWNLOAD_CURL_FUNCTIONS(X) \
  X(global_init)                   \
  X(easy_init)                     \
  X(easy_setopt)                   \
  X(easy_perform)                  \
  X(easy_getinfo)                  \
  X(easy_cleanup)                  \
  X(easy_strerror)                 \
  X(share_init)                    \
  X(share_setopt)                  \
  X(share_cleanup)                 \
  X(share_strerror)                \
  X(slist_append)                  \
  X(slist_free_all)

// One loaded copy of libcurl and its functions: library.easy_init() calls curl_easy_init.
class CurlLibrary {
 public:
  static constexpr const char* kFileName = "libcurl.so.4";

  // The process's libcurl (kFileName), loaded and curl_global_init'ed on the first call, from
  // any thread; never unloaded, as handles may outlive any static object. Throws DownloadError
  // when it cannot be loaded (a later call tries again).
  static const CurlLibrary& Get();

  // Loads the file (a name as dlopen takes it) and resolves every function. Throws
  // DownloadError naming the file and what failed.
  explicit CurlLibrary(const char* file_name);

#define DOWNLOAD_CURL_MEMBER(name) decltype(&::curl_##name) name = nullptr;
  DOWNLOAD_CURL_FUNCTIONS(DOWNLOAD_CURL_MEMBER)
#undef DOWNLOAD_CURL_MEMBER

 private:
  struct Unloader {
    void operator()(void* handle) const;
  };
  std::unique_ptr<void, Unloader> handle_;
};

}  // namespace download
