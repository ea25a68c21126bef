/*
 * Hands out one process-wide capture state, built thread-safely on first use.
 */
#include "platform/media/internal/AudioCaptureState.h"

AudioCaptureState& CaptureState()
{
    static AudioCaptureState state;
    return state;
}
