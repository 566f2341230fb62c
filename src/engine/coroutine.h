// C++20 coroutines under one name: this emscripten's libc++ still has them only as
// <experimental/coroutine>.
#pragma once

#if __has_include(<coroutine>)
#include <coroutine>
namespace qt::coro {
using std::coroutine_handle;
using std::suspend_always;
using std::suspend_never;
}  // namespace qt::coro
#else
#include <experimental/coroutine>
namespace qt::coro {
using std::experimental::coroutine_handle;
using std::experimental::suspend_always;
using std::experimental::suspend_never;
}  // namespace qt::coro
#endif
