// The program's stored settings: the values the game once kept in the
// system registry, now in a small text file of the user's configuration
// folder ($XDG_CONFIG_HOME/velmor/settings, or ~/.config/velmor/settings).
// Each line is "key\name=value"; other lines of the file are kept.
#pragma once

#include <string>

#include "platform/afx/String.h"

// The largest settings file the game reads: its few lines take some
// hundreds of bytes. A larger file is not the game's, and is left as it is
// rather than read whole (or written back) at every start.
constexpr long long kMostSettingsBytes = 64 * 1024;

// The settings file's full path; empty when neither variable is set.
std::string GetSettingsPath();

// Creates or replaces one value, writing the file through a temporary that
// replaces it only when complete; a value already stored as given leaves
// the file untouched. FALSE (nothing changed) when the file cannot be read
// or written: `error` then says why, with the file's path and the system's
// reason.
bool WriteSettingString(const char* key, const char* name, const char* value, CString& error);

// The stored value, or false when there is none or the file cannot be read
// (`error`, when given, then says why).
bool ReadSettingString(const char* key, const char* name, CString& value, CString* error = nullptr);
