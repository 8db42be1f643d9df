// Offline benchmark of the editor's drawing: renders the editor headless into an image for a number of
// timer ticks, at the design size and the largest window, main view and advanced panel, repainting on each
// tick what the editor asked to repaint (as the window's repaint manager does), and prints the time per
// frame and per view. With --save it also writes pictures of whole frames at fixed animation times.
#include "EditorFrames.h"
#include "processor/VeltraProcessor.h"
#include "ui/Content.h"
#include "ui/VeltraEditor.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <time.h>
#include <vector>

namespace
{
using veltra::bench::DirtyAreas;
using veltra::bench::paintRegion;

double threadCpuSeconds()
{
    timespec ts {};
    clock_gettime (CLOCK_THREAD_CPUTIME_ID, &ts);
    return (double) ts.tv_sec + (double) ts.tv_nsec * 1e-9;
}

juce::Rectangle<int> boundsInEditor (juce::Component& c, VeltraEditor& editor)
{
    return editor.getLocalArea (&c, c.getLocalBounds());
}

struct Stats
{
    std::vector<double> ms;
    void add (double v) { ms.push_back (v); }
    double median()
    {
        if (ms.empty())
            return 0.0;
        std::sort (ms.begin(), ms.end());
        return ms[ms.size() / 2];
    }
    double percentile (double q)
    {
        if (ms.empty())
            return 0.0;
        std::sort (ms.begin(), ms.end());
        return ms[juce::jmin (ms.size() - 1, (size_t) (q * (double) ms.size()))];
    }
    double mean() const
    {
        double s = 0.0;
        for (auto v : ms)
            s += v;
        return ms.empty() ? 0.0 : s / (double) ms.size();
    }
};

struct Options
{
    int ticks = 300;
    int width = 0;           // 0: both sizes
    juce::String mode;       // empty: both views
    juce::File saveFolder;
    bool compareOnly = false;
};

void runCase (VeltraProcessor& p, int width, bool advanced, const Options& options)
{
    VeltraEditor editor (p);
    editor.stopTimer();   // the benchmark ticks the content itself, as the timer does while the window shows
    editor.setSize (width, VeltraEditor::heightForWidth (width));
    editor.setVisible (true);   // repaint requests reach the recorder only from a visible editor
    auto& content = *editor.content;
    if (advanced)
        content.sidePanel.onAdvanced();

    auto* recorder = new DirtyAreas (editor);
    editor.setCachedComponentImage (recorder);

    juce::Image image (juce::Image::ARGB, editor.getWidth(), editor.getHeight(), true);

    // The first frames build caches and lay out; they are the cost of opening, measured apart.
    const double openStart = threadCpuSeconds();
    paintRegion (editor, image, juce::RectangleList<int> (editor.getLocalBounds()));
    const double openMs = (threadCpuSeconds() - openStart) * 1e3;

    Stats full;
    for (int i = 0; i < 10; ++i)
    {
        const double t0 = threadCpuSeconds();
        paintRegion (editor, image, juce::RectangleList<int> (editor.getLocalBounds()));
        full.add ((threadCpuSeconds() - t0) * 1e3);
    }

    struct View
    {
        const char* name;
        juce::RectangleList<int> area;
        Stats stats;
    };
    std::vector<View> views;
    // A hidden view's area belongs to whatever covers it.
    const auto visibleArea = [&editor] (juce::Component& c)
    {
        for (auto* v = &c; v != &editor; v = v->getParentComponent())
            if (! v->isVisible())
                return juce::Rectangle<int>();
        return boundsInEditor (c, editor);
    };
    views.push_back ({ "galaxy", visibleArea (content.galaxyView), {} });
    views.push_back ({ "chain", visibleArea (content.chainView), {} });
    views.push_back ({ "display", visibleArea (content.advancedPanel.display), {} });
    {
        juce::RectangleList<int> meters;
        meters.add (editor.getLocalArea (&content, juce::Rectangle<int> (286, 601, 84, 70)));
        meters.add (editor.getLocalArea (&content, juce::Rectangle<int> (990, 601, 84, 70)));
        views.push_back ({ "meters", meters, {} });
    }

    Stats tick, frame, rest, pixels;
    for (int pass = 0; pass < 2; ++pass)
    {
        for (int i = 0; i < options.ticks; ++i)
        {
            recorder->areas.clear();
            const double t0 = threadCpuSeconds();
            content.tick();
            const double t1 = threadCpuSeconds();
            auto dirty = recorder->areas;
            dirty.consolidate();

            if (pass == 0)
            {
                // The frame as the window paints it: one paint clipped to everything asked for.
                tick.add ((t1 - t0) * 1e3);
                paintRegion (editor, image, dirty);
                frame.add ((threadCpuSeconds() - t1) * 1e3);
                int area = 0;
                for (auto& r : dirty)
                    area += r.getWidth() * r.getHeight();
                pixels.add ((double) area);
                continue;
            }

            // The same frame split by view: the dirty area over each view painted on its own.
            juce::RectangleList<int> left (dirty);
            for (auto& view : views)
            {
                juce::RectangleList<int> part (dirty);
                part.clipTo (view.area);
                left.subtract (view.area);
                const double v0 = threadCpuSeconds();
                paintRegion (editor, image, part);
                view.stats.add ((threadCpuSeconds() - v0) * 1e3);
            }
            const double r0 = threadCpuSeconds();
            paintRegion (editor, image, left);
            rest.add ((threadCpuSeconds() - r0) * 1e3);
        }
    }

    const double frameMean = frame.mean();
    std::printf ("%4d x %4d %-8s | open %7.2f ms | full frame %6.3f ms | tick %6.3f ms | frame %6.3f ms "
                 "(median %6.3f, p90 %6.3f; %7.0f px) | galaxy %6.3f  chain %6.3f  display %6.3f  meters %6.3f  "
                 "rest %6.3f ms\n",
                 editor.getWidth(), editor.getHeight(), advanced ? "advanced" : "main", openMs, full.median(),
                 tick.mean(), frameMean, frame.median(), frame.percentile (0.9), pixels.mean(),
                 views[0].stats.mean(), views[1].stats.mean(),
                 views[2].stats.mean(), views[3].stats.mean(), rest.mean());
    std::fflush (stdout);

    editor.setCachedComponentImage (nullptr);
}


// Whole frames at fixed animation times, for comparing pictures before and after a change in the drawing:
// written into `folder`, or compared with the pictures already there.
void savePictures (VeltraProcessor& p, const juce::File& folder, bool compareOnly)
{
    folder.createDirectory();
    for (int width : { 1200, 1920 })
    {
        for (bool advanced : { false, true })
        {
            VeltraEditor editor (p);
            editor.stopTimer();
            editor.setSize (width, VeltraEditor::heightForWidth (width));
            auto& content = *editor.content;
            if (advanced)
                content.sidePanel.onAdvanced();

            for (int tick = 0; tick < 3; ++tick)
            {
                content.tick();
                content.galaxyView.orbitTime = 12.5 + tick;
                content.galaxyView.diskAngle = 0.4 + 0.01 * tick;
                content.galaxyView.energy = 0.2f;
                content.advancedPanel.display.time = 3.25 + tick;

                juce::Image image (juce::Image::ARGB, editor.getWidth(), editor.getHeight(), true);
                paintRegion (editor, image, juce::RectangleList<int> (editor.getLocalBounds()));

                const auto file = folder.getChildFile (juce::String (width) + (advanced ? "-advanced-" : "-main-")
                                                       + juce::String (tick) + ".png");
                if (compareOnly)
                {
                    const auto d = veltra::bench::compareFrames (image, juce::ImageFileFormat::loadFrom (file));
                    std::printf ("%s: largest difference %d, pixels more than 1 / 2 / 8 levels off: %d / %d / %d\n",
                                 file.getFileName().toRawUTF8(), d.largest, d.above[0], d.above[1], d.above[2]);
                    continue;
                }
                file.deleteFile();
                juce::FileOutputStream out (file);
                juce::PNGImageFormat().writeImageToStream (image, out);
            }
        }
    }
}

juce::File makeHome()
{
    // The editor reads and writes its theme and window-width files under the home folder: use a fresh one.
    auto home = juce::File::createTempFile ("veltra-frame-bench");
    home.createDirectory();
    setenv ("HOME", home.getFullPathName().toRawUTF8(), 1);
    return home;
}
} // namespace

int main (int argc, char** argv)
{
    Options options;
    for (int i = 1; i < argc; ++i)
    {
        const juce::String arg (argv[i]);
        if (arg == "--quick")
            options.ticks = 30;
        else if (arg == "--ticks" && i + 1 < argc)
            options.ticks = juce::jmax (1, juce::String (argv[++i]).getIntValue());
        else if (arg == "--width" && i + 1 < argc)
            options.width = juce::String (argv[++i]).getIntValue();
        else if (arg == "--view" && i + 1 < argc)
            options.mode = argv[++i];
        else if ((arg == "--save" || arg == "--compare") && i + 1 < argc)
        {
            options.compareOnly = arg == "--compare";
            options.saveFolder = juce::File::getCurrentWorkingDirectory().getChildFile (argv[++i]);
        }
        else
        {
            std::printf ("usage: veltra_frame_bench [--quick | --ticks N] [--width 1200|1920] [--view main|advanced]"
                         " [--save FOLDER | --compare FOLDER]\n");
            return 2;
        }
    }

    const auto home = makeHome();
    {
        juce::ScopedJuceInitialiser_GUI gui;
        VeltraProcessor p;
        p.prepareToPlay (48000.0, 512);

        if (options.saveFolder != juce::File())
        {
            savePictures (p, options.saveFolder, options.compareOnly);
        }
        else
        {
            std::printf ("times are CPU time of the message thread; frame = one tick's dirty areas painted at once\n");
            for (int width : { 1200, 1920 })
                for (bool advanced : { false, true })
                    if ((options.width == 0 || options.width == width)
                        && (options.mode.isEmpty() || options.mode == (advanced ? "advanced" : "main")))
                        runCase (p, width, advanced, options);
        }
    }
    home.deleteRecursively();
    return 0;
}
