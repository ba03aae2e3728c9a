// The threads software skinning spreads its work over when a frame skins many vertices. They
// are started at the first such frame and then wait for work; each call hands them a list of
// tasks and returns only when every task is done, so nothing they write is read before the
// caller has it all. A process made by fork() has none of them: its calls run every task on
// the calling thread.
#pragma once

#include <cstddef>

namespace pelm {

using SkinTask = void (*)(void* context, std::size_t task);

// Runs task(context, i) for every i below `count`, on the workers and the calling thread,
// and returns when all have run. Tasks must not touch the device or any engine list.
void RunSkinTasks(std::size_t count, SkinTask task, void* context);

// How many threads (the caller included) RunSkinTasks uses.
int SkinThreadCount();

}  // namespace pelm
