#include <cstdio>

#include "Pattern.h"

int main()
{
    PatternBank bank;
    std::printf("%s\n", bank.getPattern(0)->name.c_str());
    return 0;
}
