// The system's text for an errno value, as the POSIX backend reports its failures.
#pragma once

#include <string>

std::string ErrorText(int code);
