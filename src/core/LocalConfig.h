// The per-user JSON store: one JSON object of string members in the storage folder, keyed by
// the user id in decimal followed by a slot number, read and written back whole.
#pragma once
#include <cstdint>
#include <string>

// Storage folder + "Config.hyrnp".
std::string localConfigPath();
// "%ld%d": user id, slot.
std::string localConfigKey(long userId, int slot);

// The whole file into text; false (text empty) when it is missing or cannot be read.
bool readFileToBuffer(std::string& text, const std::string& path);

// The member's string, or "" when the file is missing, empty, unreadable or not a JSON object,
// or the member is absent or not a string.
std::string readLocalConfigValue(const std::string& key);
// The value when it is a whole decimal int in range ("-" and digits only), else def.
int readLocalConfigInt(const std::string& key, int def = 0);
// The same for 64-bit values (epoch seconds): a whole decimal in the int64 range, else def.
int64_t readLocalConfigInt64(const std::string& key, int64_t def = 0);
// Sets the member and rewrites the whole file through a temporary file. Only a missing file
// counts as empty: a file that does not parse, cannot be read (over the size cap, a folder in
// its place, an I/O error) or an unset storage folder is reported and nothing is written.
// False when nothing was written.
bool writeLocalConfigValue(const std::string& key, const std::string& text);
bool writeLocalConfigInt(const std::string& key, int value);
bool writeLocalConfigInt64(const std::string& key, int64_t value);
