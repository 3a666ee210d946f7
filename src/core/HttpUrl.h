// Pure helpers for the URLs the client fetches: the stem that names a download, the file name
// its cache takes, the local-proxy form, and the encoding of query values.
#pragma once
#include <string>

namespace zvhttp {

// The text after the URL's last '/' up to the first '.' after it; query and fragment are dropped
// first. Empty when the URL has no '/' or nothing follows it.
std::string urlStem(const std::string& url);

// A file name for a stem made only of [A-Za-z0-9_-]: other bytes become "-XX" (hex), '-' itself
// "-2D", so different stems never share a file; an overlong result is cut and ends with a hash.
// Empty for an empty stem.
std::string safeFileStem(const std::string& stem);

// The URL as the local proxy on `port` takes it: "http://127.0.0.1:<port>/" followed by what
// stood after "://" (the whole URL when it has no scheme). Unchanged when port is 0 or less.
std::string localProxyUrl(const std::string& url, int port);

// Percent-encoding of one query value: every byte but A-Z a-z 0-9 - . _ ~ becomes %XX.
std::string encodeQueryValue(const std::string& value);

}  // namespace zvhttp
