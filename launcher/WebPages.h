#pragma once
// The addresses of the launcher's web pages: a base address (TESK_WEB_BASE
// from the environment when set, else the one the program was built with)
// joined with each page's path.

#include <string>

std::string WebBase();
std::string SplashPageAddress();
std::string StatisticsPageAddress();
