// Registers two forms that clash in one table during static initialisation, which must end the
// process before main runs.

#include <string>

#include "input/Key_User.h"

namespace {
struct Temp_Data {};
struct Temperature_Data {};
}  // namespace

template <>
void UserCmd<Key_User, Temp_Data>::readArguments(Reader&, std::string&) {}
template <>
void UserCmd<Key_User, Temperature_Data>::readArguments(Reader&, std::string&) {}

namespace {
UserKey<Key_User, Temp_Data> tempKey({"TEMP&"});
UserKey<Key_User, Temperature_Data> temperatureKey({"TEMPERATURE"});
}  // namespace

int main() { return 0; }
