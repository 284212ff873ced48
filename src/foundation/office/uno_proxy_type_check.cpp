// Built only into sanitizer builds with UndefinedBehaviorSanitizer's dynamic
// type check (see CMakeLists.txt).
//
// The office bridge builds the vtables of its proxy objects at run time and
// leaves their type information empty, so the check fails on every call to
// the office ("object has invalid vptr"). Its suppression list cannot name
// them: a type is matched there only through the type information these
// objects lack, so only the callers' files could be listed, and with them
// every check on our own objects in those files. These hooks stand before
// the sanitizer's own instead: a check on an object without type information
// passes, every other goes on to the sanitizer. Every class compiled here
// has type information, so no check on our own objects is skipped.

#include <dlfcn.h>

#include <cstdint>

namespace {

using TypeCheckHandler = void (*)(void *check, std::uintptr_t object, std::uintptr_t hash);

// The slot before a vtable's first function holds its type information.
bool HasNoTypeInformation(std::uintptr_t object)
{
    const auto *const *vtable = *reinterpret_cast<const void *const *const *>(object);
    return vtable && !vtable[-1];
}

} // namespace

extern "C" void __ubsan_handle_dynamic_type_cache_miss(void *check, std::uintptr_t object, std::uintptr_t hash)
{
    static const auto sanitizer = reinterpret_cast<TypeCheckHandler>(
        dlsym(RTLD_NEXT, "__ubsan_handle_dynamic_type_cache_miss"));
    if (!HasNoTypeInformation(object))
        sanitizer(check, object, hash);
}

extern "C" void __ubsan_handle_dynamic_type_cache_miss_abort(void *check, std::uintptr_t object,
                                                             std::uintptr_t hash)
{
    static const auto sanitizer = reinterpret_cast<TypeCheckHandler>(
        dlsym(RTLD_NEXT, "__ubsan_handle_dynamic_type_cache_miss_abort"));
    if (!HasNoTypeInformation(object))
        sanitizer(check, object, hash);
}
