#pragma once
// libFuzzer writes crash, timeout and leak files to -artifact_prefix or
// -exact_artifact_path, relative to the folder that is current when it writes.
// The script fuzz target runs its calls inside its game folder, so those
// paths are made absolute from the starting folder, and a missing prefix
// becomes the starting folder itself, where libFuzzer would have written.
// Called from LLVMFuzzerInitialize, which may replace the arguments.

void AnchorArtifactPaths(int& argc, char**& argv);
