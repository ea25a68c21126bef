#pragma once
// One frame of the engine's repeating work, as a host runs it:
//   1. g_FrameTime becomes the duration of the frame just ended and is added
//      to g_TotalTime; g_FrameCounter advances and g_ShortParticleCount is
//      set back to 0;
//   2. every active, unfinished task of g_TaskList runs, in list order;
//   3. finished tasks are taken out of the list;
//   4. the delete queue is emptied.
// Without a task list only the times, the counters and the delete queue are
// handled.

void RunFrame(float frameSeconds);
