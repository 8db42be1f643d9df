#include "ChainView.h"

#include "Drawing.h"
#include "Gfx.h"
#include "ModuleCatalogue.h"
#include "Seg.h"
#include "../processor/ParamTable.h"
#include "../qel/SharedGfx.h"
#include "../qel/Theme.h"

#include <cmath>

namespace veltra::ui
{
namespace
{
constexpr float corner = 11.0f;
// End of the hit area: the last slot plus the gap below it, which is no hit anyway.
constexpr float slotBottom = ChainView::rowTop + ChainView::rowPitch * numModules;

float slotTop (int position)
{
    return ChainView::rowTop + ChainView::rowPitch * (float) position;
}

juce::Rectangle<float> nonNegative (float x, float y, float w, float h)
{
    return { x, y, juce::jmax (w, 0.0f), juce::jmax (h, 0.0f) };
}

// A row's glow in the module colour, under the row and outside any fading: the dragged row also casts a shadow.
void drawRowGlow (juce::Graphics& g, juce::Rectangle<float> area, juce::Colour c, bool light, bool isSelected,
                  bool dragging)
{
    if (dragging)
    {
        g.setColour (juce::Colours::black.withAlpha (light ? 0.15f : 0.5f));
        g.fillRoundedRectangle (nonNegative (area.getX() - 2.0f, area.getY() + 10.0f, area.getWidth() + 4.0f,
                                             area.getHeight() + 4.0f),
                                13.0f);
        drawGlow (g, area, corner, c, 0.9f, 10.0f);
    }
    else if (isSelected)
    {
        drawGlow (g, area, corner, c, light ? 0.35f : 0.55f, 8.0f);
    }
}

// The row's card: its shadow, its face (lifted while dragged, tinted when selected), its edge, the light along
// its top edge and the grip.
void drawRowCard (juce::Graphics& g, juce::Rectangle<float> area, juce::Colour c, const qel::Theme& theme,
                  bool isSelected, bool dragging)
{
    const bool light = theme.isLight;
    const float x = area.getX(), y = area.getY(), rw = area.getWidth(), rh = area.getHeight();

    juce::Colour top = theme.colour (12), bottom = theme.colour (13);
    if (dragging)
    {
        top = theme.colour (14);
        bottom = theme.colour (15);
    }
    else if (isSelected)
    {
        top = theme.colour (12).interpolatedWith (c, 0.16f);
    }

    if (! dragging)
    {
        g.setColour (juce::Colours::black.withAlpha (light ? 0.08f : 0.25f));
        g.fillRoundedRectangle (x, y + 2.0f, rw, rh, corner);
    }

    g.setGradientFill (juce::ColourGradient (top, 0.0f, y, bottom, 0.0f, y + rh, false));
    g.fillRoundedRectangle (area, corner);

    g.setColour ((dragging || isSelected) ? c.withAlpha (dragging ? 1.0f : 0.75f) : theme.colour (5));
    g.drawRoundedRectangle (nonNegative (x + 0.5f, y + 0.5f, rw - 1.0f, rh - 1.0f), corner, dragging ? 1.5f : 1.0f);

    g.setColour (juce::Colours::white.withAlpha (light ? 0.8f : 0.06f));
    g.drawLine (x + 11.0f, y + 1.0f, x + rw - 11.0f, y + 1.0f, 1.0f);

    g.setColour (theme.colour (16));
    g.fillRoundedRectangle (x + rw * 0.5f - 9.0f, y + 4.0f, 18.0f, 3.0f, 1.5f);
}

// The row's position, the module's icon (in iconColour), its name (marked while it sounds alone) and subtitle.
void drawRowLabels (juce::Graphics& g, int m, int position, juce::Rectangle<float> area, juce::Colour iconColour,
                    const qel::Theme& theme, bool soloed)
{
    const auto& info = getModuleCatalogue()[(size_t) juce::jlimit (0, numModules - 1, m)];
    const float x = area.getX(), y = area.getY(), rw = area.getWidth(), rh = area.getHeight();

    drawText (g, juce::String (position + 1), { x + 8.0f, y, 14.0f, rh }, qel::font (9.5f, 0), theme.colour (19),
              juce::Justification::centredRight);

    drawModuleIcon (g, m, { x + 30.0f, y + rh * 0.5f - 8.0f, 16.0f, 16.0f }, iconColour);

    auto name = fromUtf8 (info.name);
    if (soloed)
        name += fromUtf8 ("  \xc2\xb7 solo");
    drawText (g, name, { x + 55.0f, y + 8.0f, rw - 90.0f, 16.0f }, qel::font (11.5f, 2), theme.colour (17),
              juce::Justification::centredLeft);

    g.setColour (theme.colour (18));
    g.setFont (qel::font (9.5f, 0));
    g.drawText (fromUtf8 (info.subtitle), nonNegative (x + 55.0f, y + 24.0f, rw - 85.0f, 14.0f),
                juce::Justification::centredLeft);
}

// The light at the row's right end: lit in the module colour while the module is switched on.
void drawRowLight (juce::Graphics& g, juce::Rectangle<float> area, juce::Colour c, const qel::Theme& theme, bool on)
{
    const juce::Rectangle<float> light14 (area.getRight() - 26.0f, area.getY() + area.getHeight() * 0.5f - 7.0f, 14.0f,
                                          14.0f);
    if (on)
    {
        drawGlow (g, light14, 4.0f, c, 0.9f, 5.0f);
        g.setColour (c);
        g.fillRoundedRectangle (light14, 4.0f);
        g.setColour (juce::Colours::white.withAlpha ((juce::uint8) 89));
        g.drawLine (light14.getX() + 3.0f, light14.getY() + 1.2f, light14.getX() + 11.0f, light14.getY() + 1.2f, 1.0f);
    }
    else
    {
        g.setColour (theme.colour (16));
        g.fillRoundedRectangle (light14, 4.0f);
    }
}
} // namespace

ChainView::ChainView (VeltraProcessor& p)
    : hint ("Arrastra para cambiar el orden. Toca un efecto para editarlo."),
      processor (p)
{
    routeSelector = makeParamSeg (processor, "m_route", [] { return qel::getCurrentTheme().colour (22); });
    routeSelector->segmentHeight = 21.0f;
    addAndMakeVisible (*routeSelector);

    for (auto& y : rowY)
        y = -1.0f;
}

ChainView::~ChainView()
{
    routeSelector.reset();
}

void ChainView::resized()
{
    routeSelector->setBounds (getWidth() - 112, 13, 100, 22);
}

bool ChainView::isOn (int module) const
{
    if (auto* value = processor.apvts.getRawParameterValue (moduleOnParamId (module)))
        return value->load() > 0.5f;
    return false;
}

VeltraProcessor::ChainOrder ChainView::displayOrder() const
{
    auto order = processor.getChainOrder();
    if (dragModule < 0)
        return order;

    VeltraProcessor::ChainOrder result {};
    const int target = juce::jlimit (0, numModules - 1, dropPosition);
    int from = 0;
    for (int i = 0; i < numModules; ++i)
    {
        if (i == target)
        {
            result[(size_t) i] = dragModule;
            continue;
        }
        if (order[(size_t) from] == dragModule)
            ++from;
        result[(size_t) i] = order[(size_t) from++];
    }
    return result;
}

int ChainView::rowAt (juce::Point<float> p) const
{
    if (! (p.x >= rowInset && p.y >= rowTop && p.x < (float) getWidth() - rowInset && p.y < slotBottom))
        return -1;

    const float d = p.y - rowTop;
    const int b = (int) (d / rowPitch);
    return (b <= numModules - 1 && d - rowPitch * (float) b <= rowHeight) ? b : -1;
}

void ChainView::mouseDown (const juce::MouseEvent& e)
{
    pressedPosition = rowAt (e.position);
    if (pressedPosition < 0)
        return;

    const int m = processor.getChainOrder()[(size_t) pressedPosition];

    if (e.mods.isPopupMenu())
    {
        juce::PopupMenu menu;
        menu.setLookAndFeel (&getLookAndFeel());
        menu.addItem (1, isOn (m) ? "Apagar" : "Encender");
        menu.addItem (2, "Dejar sonando solo", true, processor.soloIndex.load() == m);
        menu.addSeparator();
        menu.addItem (3, "Restablecer este efecto");
        menu.addItem (4, "Restablecer el orden de la cadena");

        menu.showMenuAsync (juce::PopupMenu::Options().withTargetComponent (this).withMousePosition(),
                            [view = juce::Component::SafePointer<juce::Component> (this), m] (int result)
                            { menuResult (view, m, result); });

        // The menu runs on its own; this press starts no drag and selects nothing.
        pressedPosition = -1;
        return;
    }

    grabOffset = e.position.y - slotTop (pressedPosition);
    pressedModule = m;
}

void ChainView::menuResult (juce::Component::SafePointer<juce::Component> view, int m, int result)
{
    auto* chain = dynamic_cast<ChainView*> (view.getComponent());
    if (chain == nullptr)
        return;

    auto& p = chain->processor;

    switch (result)
    {
        case 1:
            p.setParam (moduleOnParamId (m), chain->isOn (m) ? 0.0f : 1.0f);
            break;

        case 2:
        {
            const int current = p.soloIndex.load();
            p.soloIndex.exchange (current == m ? -1 : m);
            break;
        }

        case 3:
            resetModuleParams (*chain, m);
            break;

        case 4:
            p.setChainOrder ({ 0, 1, 2, 3, 4, 5, 6, 7, 8, 9 });
            if (chain->onOrderChanged)
                chain->onOrderChanged();
            break;

        default:
            break;
    }

    if (view == nullptr)
        return;

    if (chain->onSelect)
        chain->onSelect (m);

    if (view != nullptr)
        chain->repaint();
}

void ChainView::mouseDrag (const juce::MouseEvent& e)
{
    if (pressedModule < 0)
        return;

    if (dragModule < 0 && e.getDistanceFromDragStart() > 4)
    {
        dragModule = pressedModule;
        setMouseCursor (juce::MouseCursor::DraggingHandCursor);
    }

    if (dragModule >= 0)
    {
        dragY = e.position.y;
        dropPosition = juce::jlimit (0, numModules - 1, juce::roundToInt ((e.position.y - grabOffset - rowTop) / rowPitch));
        repaint();
    }
}

void ChainView::mouseUp (const juce::MouseEvent& e)
{
    if (dragModule >= 0)
    {
        processor.setChainOrder (displayOrder());
        // From where it was let go, the row slides into its new slot.
        rowY[dragModule] = dragY - grabOffset;
        dragModule = -1;
        setMouseCursor (juce::MouseCursor::NormalCursor);
        if (onOrderChanged)
            onOrderChanged();
    }
    else if (pressedModule >= 0 && rowAt (e.position) == pressedPosition)
    {
        const float w = (float) getWidth();
        if (w - 46.0f < e.position.x && e.position.x < w - rowInset)
        {
            const auto id = moduleOnParamId (pressedModule);
            processor.setParam (id, processor.getParam (id) > 0.5f ? 0.0f : 1.0f);
        }

        if (onSelect)
            onSelect (pressedModule);
    }

    pressedModule = -1;
    pressedPosition = -1;
    repaint();
}

void ChainView::tick()
{
    const auto order = displayOrder();
    bool settled = true;

    for (int i = 0; i < numModules; ++i)
    {
        const int m = order[(size_t) i];
        const float t = slotTop (i);
        float y = rowY[m];
        if (y < 0.0f)
            y = t;

        if (std::abs (y - t) > 0.3f)
        {
            rowY[m] = y + (t - y) * 0.35f;
            settled = false;
        }
        else
        {
            rowY[m] = t;
        }
    }

    if (! settled || dragModule >= 0)
        repaint();
}

void ChainView::paint (juce::Graphics& g)
{
    const auto& theme = qel::getCurrentTheme();
    const float w = (float) getWidth(), h = (float) getHeight();

    drawText (g, "Cadena", { 14.0f, 10.0f, 120.0f, 26.0f }, serifFont (17.0f), theme.colour (17),
              juce::Justification::centredLeft);

    const auto order = displayOrder();

    for (int i = 0; i < numModules; ++i)
    {
        const int m = order[(size_t) i];

        if (m != dragModule)
        {
            const float y = rowY[m] < 0.0f ? slotTop (i) : rowY[m];
            drawRow (g, m, i, { rowInset, y, w - 2.0f * rowInset, rowHeight }, false);
            continue;
        }

        // The empty slot the dragged row would drop into.
        const auto c = moduleColour (m);
        const float top = slotTop (i);
        g.setColour (c.withAlpha ((juce::uint8) 15));
        g.fillRoundedRectangle (rowInset, top, w - 2.0f * rowInset, rowHeight, corner);

        juce::Path outline, dashed;
        outline.addRoundedRectangle (nonNegative (12.75f, top + 0.75f, w - 25.5f, 44.5f), corner);
        const float dashes[] = { 4.0f, 4.0f };
        juce::PathStrokeType (1.5f, juce::PathStrokeType::mitered, juce::PathStrokeType::butt)
            .createDashedStroke (dashed, outline, dashes, 2);
        g.setColour (c.withAlpha ((juce::uint8) 178));
        g.fillPath (dashed);
    }

    if (dragModule >= 0)
    {
        int p = 0;
        while (p < numModules - 1 && order[(size_t) p] != dragModule)
            ++p;

        const float top = juce::jlimit (36.0f, 524.0f, dragY - grabOffset);
        const float cx = rowInset + (w - 2.0f * rowInset) * 0.5f, cy = top + 23.0f;

        juce::Graphics::ScopedSaveState state (g);
        g.addTransform (juce::AffineTransform::rotation (-0.026f, cx, cy).translated (10.0f, 0.0f));
        drawRow (g, dragModule, p, nonNegative (9.0f, top - 1.0f, w - 18.0f, 48.0f), true);
    }

    g.setColour (theme.colour (19));
    g.setFont (qel::font (9.5f, 0));
    g.drawFittedText (hint, juce::Rectangle<int> (14, (int) h - 38, (int) w - 28, 28), juce::Justification::topLeft, 2, 1.0f);
}

void ChainView::drawRow (juce::Graphics& g, int m, int position, juce::Rectangle<float> area, bool dragging)
{
    const auto& theme = qel::getCurrentTheme();
    const auto c = moduleColour (m);
    const int solo = processor.soloIndex.load();
    const bool isSelected = m == selected;
    // A module that is not heard is drawn faded, unless it is being dragged.
    const float opacity = (processor.isModuleActive (m) || dragging) ? 1.0f : 0.45f;

    drawRowGlow (g, area, c, theme.isLight, isSelected, dragging);

    const bool layered = opacity < 1.0f;
    if (layered)
        g.beginTransparencyLayer (opacity);

    drawRowCard (g, area, c, theme, isSelected, dragging);
    drawRowLabels (g, m, position, area, (isSelected || dragging) ? c : theme.colour (20), theme, solo == m);
    drawRowLight (g, area, c, theme, isOn (m));

    if (layered)
        g.endTransparencyLayer();
}

void resetModuleParams (ChainView& view, int module)
{
    auto& p = view.processor;
    const juce::String prefix = juce::String (modulePrefixes[juce::jlimit (0, numModules - 1, module)]) + "_";
    const juce::String onId = prefix + "on";

    p.undoManager.beginNewTransaction();

    for (const auto& spec : getParamSpecs())
    {
        const juce::String id (spec.id);
        if (! id.startsWith (prefix) || id == onId)
            continue;

        auto* param = p.apvts.getParameter (id);
        if (param == nullptr)
            continue;

        param->beginChangeGesture();
        param->setValueNotifyingHost (param->getDefaultValue());
        param->endChangeGesture();

        // The tree would record the change only on its next timer flush, possibly inside a later undo
        // step; writing it now keeps the whole reset in this one.
        auto child = p.apvts.state.getChildWithProperty ("id", id);
        if (child.isValid())
            child.setProperty ("value", param->convertFrom0to1 (param->getValue()), &p.undoManager);
    }
}

} // namespace veltra::ui
