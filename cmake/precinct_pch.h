// The headers nearly every translation unit parses, precompiled once per kind of target when
// PRECINCT_PCH is on (the CI build; see cmake/precinct.cmake). Only outside headers belong here:
// a project header would rebuild everything whenever it changes. A file still includes what it
// uses; the debug build, which has no precompiled header, checks that.
#pragma once

// platform/core/math.h sets this before it includes GLM; the same definition, so it agrees.
#define GLM_FORCE_SILENT_WARNINGS

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <coroutine>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <limits>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <span>
#include <sstream>
#include <stdexcept>
#include <string>
#include <string_view>
#include <typeindex>
#include <unordered_map>
#include <utility>
#include <variant>
#include <vector>

#include <fmt/format.h>
#include <glm/glm.hpp>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/quaternion.hpp>
#include <glm/gtx/quaternion.hpp>
#include <yaml-cpp/yaml.h>
