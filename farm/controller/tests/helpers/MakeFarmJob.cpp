// Writes a render farm job with the suite's job writer: the given control files become frames 0, 1, ...
// of job NAME in "Skeldar Jobs" of the given program folder.
//
//   make_farm_job <program folder> <job name> <control file>...
#include <cstdio>
#include <string>

#include "animator/render/jobfiles/JobFiles.h"
#include "framework/tarvik/Env_Init.h"
#include "framework/tarvik/FS_FileSystem.h"

int main(int argc, char** argv) {
    if (argc < 4) {
        std::fprintf(stderr, "usage: make_farm_job <program folder> <job name> <control file>...\n");
        return 2;
    }
    Env_Initialize();
    Jf_Initialize();
    int status = 0;
    try {
        FS_Path program;
        FS_SetFromNativePath(program, argv[1]);
        FS_RegisterFolder(kFS_ProgramFolder, program);
        JobSubmission job(argv[2], uint32_t(argc - 3));
        for (int i = 3; i < argc; ++i) {
            FS_Path from, to;
            FS_SetFromNativePath(from, argv[i]);
            job.GetControlFilePath(i - 3, to);
            FS_CopyFile(from, to);
        }
        job.MarkComplete();
        std::printf("%s\n", job.Finish().c_str());
    } catch (const Env_ExceptionX& failure) {
        std::fprintf(stderr, "make_farm_job: %s\n", failure.name());
        status = 1;
    }
    Jf_Terminate();
    Env_Terminate();
    return status;
}
