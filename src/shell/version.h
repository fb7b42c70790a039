// The program's version: the build date as year.month.day, e.g. "2026.12.22".
#pragma once

const char* version_string();
