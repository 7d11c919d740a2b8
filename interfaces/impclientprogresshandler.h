#pragma once

// The host's progress interface, which a window hands to a long run of the console
// model. Called on the model's worker thread; not reference counted.
class IMPClientProgressHandler
{
public:
    // text: zero-terminated UTF-16, or null. Returns 0.
    virtual int reportProgress(int reserved, int progress, int total, const unsigned short *text) = 0;
    // A status of the run, which the caller keeps in place of the run's result. Returns 0.
    virtual int reportStatus(int reserved, int status) = 0;

protected:
    ~IMPClientProgressHandler() = default;
};
