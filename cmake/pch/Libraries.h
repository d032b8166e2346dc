// Parsed once for every library of the tree (cmake/Zep.cmake, ZEP_PCH): the standard headers
// most of them include. Only outside headers: a library's own headers must be read with its
// export switch (ZEP_BUILDING_<library>) set.
#pragma once
#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <new>
#include <string>
#include <vector>
