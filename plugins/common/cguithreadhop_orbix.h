#pragma once

#include <functional>
#include <memory>

// The one way a window's watcher slot reaches its widgets. Console reports arrive on the
// thread that made the change; a slot that may run there calls request(), and the hop
// runs its work on the GUI thread:
//   - on the GUI thread, at once;
//   - on any other thread, through one marshalled call per burst: requests made while a
//     call is pending post nothing more, and the work reads the model's present value
//     when it runs, so the widgets end on the latest state whatever the burst held.
// The call goes through the application server's marshalling, to the hop's own courier:
// a hop destroyed before delivery takes its call with it, and nothing of the plug-in's
// code runs after. While the server does not run, nothing is posted.
//
// request() may run on any thread, but not while the hop is being destroyed: the owner
// stops what calls it first (a window's model delivery stops before its members die).
class CGuiThreadHop_orbix final
{
public:
    explicit CGuiThreadHop_orbix(std::function<void()> work);
    template<class Receiver>
    CGuiThreadHop_orbix(Receiver *receiver, void (Receiver::*member)())
        : CGuiThreadHop_orbix(std::function<void()>([receiver, member] { (receiver->*member)(); }))
    { }
    ~CGuiThreadHop_orbix();

    CGuiThreadHop_orbix(const CGuiThreadHop_orbix &) = delete;
    CGuiThreadHop_orbix &operator=(const CGuiThreadHop_orbix &) = delete;

    void request();
    // Posts the work even from the GUI thread, once per burst: a burst of reports made on
    // the GUI thread (a model's first reports, a dump it applies) then costs one run.
    // False when nothing is on its way (the server does not run).
    bool requestDeferred();
    // A marshalled call is on its way.
    bool isPending() const;

private:
    class Courier;
    std::unique_ptr<Courier> m_courier;
};
