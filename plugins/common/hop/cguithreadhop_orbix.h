#pragma once

#include <atomic>
#include <functional>
#include <memory>
#include <utility>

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
    // For a report the GUI thread shows with the values it carries: here runs at once on
    // the GUI thread; from any other thread the hop is requested, and its work shows the
    // model's present state.
    template<class Here>
    void runHereOrRequest(Here &&here)
    {
        if (onGuiThread())
            here();
        else
            request();
    }
    // Posts the work even from the GUI thread, once per burst: a burst of reports made on
    // the GUI thread (a model's first reports, a dump it applies) then costs one run.
    // False when nothing is on its way (the server does not run).
    bool requestDeferred();
    // A marshalled call is on its way.
    bool isPending() const;

private:
    static bool onGuiThread();

    class Courier;
    std::unique_ptr<Courier> m_courier;
};

// A hop for a report whose value the widgets show: report() keeps the value and requests
// the hop, and the work gets the value last reported, so a burst ends on its latest
// value. For the reports that carry what the model does not keep for the window to read.
template<class T>
class TValueHop_orbix final
{
public:
    explicit TValueHop_orbix(std::function<void(T)> work, T initial = T{})
        : m_value(initial)
        , m_hop([this, work = std::move(work)] { work(m_value.load()); })
    { }
    template<class Receiver>
    TValueHop_orbix(Receiver *receiver, void (Receiver::*member)(T), T initial = T{})
        : TValueHop_orbix(std::function<void(T)>([receiver, member](T value) { (receiver->*member)(value); }),
                          initial)
    { }

    void report(T value)
    {
        m_value.store(value);
        m_hop.request();
    }
    T value() const { return m_value.load(); }

private:
    std::atomic<T> m_value;
    CGuiThreadHop_orbix m_hop;
};
