// The element list of each of the layout window's nine list orders: scene order, hierarchy order,
// sorted by name, label or geometry size, or regrouped so that related elements follow each other.
#pragma once
#include <cstdint>

#include "animator/scene/ElementHierarchy.h"

enum ElementListOrder : int16_t {
    kListSceneOrder = 1,
    kListHierarchy = 2,
    kListByName = 3,
    kListByLabel = 4,
    kListMaterialsWithGroups = 5,
    kListModelsWithUsers = 6,
    kListByGeometrySize = 7,
    kListLightsWithFollowers = 8,
    kListUnchanged = 9,
};

// Clears the list and builds the order; an order outside 1-9 leaves it empty. False when the list
// could not be built (it is then empty).
bool Hier_BuildListInOrder(ElementList* list, int16_t order);

// -1 when a sorts first, 1 when b does, 0 when equal.
int16_t Hier_CompareNames(const NodeHeader* a, const NodeHeader* b);
int16_t Hier_CompareLabels(const NodeHeader* a, const NodeHeader* b);     // 1-8, then 0, then 9
int16_t Hier_CompareGeometrySize(const NodeHeader* a, const NodeHeader* b);   // larger first

// Direction -1 ascending, 1 descending. The list is written back only when the order changed; a
// failure leaves the previous order. True when the list changed.
bool Hier_SortByName(ElementList* list, int16_t direction);
bool Hier_SortByLabel(ElementList* list, int16_t direction);
bool Hier_SortByGeometrySize(ElementList* list, int16_t direction);

// Regroupings rewrite the list so that every element it held appears exactly once: the grouped
// elements first, then every element no step placed, in their previous order.
void Hier_OrderMaterialsWithGroups(ElementList* list);
void Hier_OrderModelsWithUsers(ElementList* list);
void Hier_OrderLightsWithFollowers(ElementList* list);
void Hier_OrderUnchanged(ElementList* list);

// The display engine sits above the scene: it tells the list orders how large a group's geometry is
// (the element count of its polygon display list). Without a provider every size is 0.
using GeometrySizeProvider = int32_t (*)(const NodeHeader* group);
void Hier_SetGeometrySizeProvider(GeometrySizeProvider provider);
// The source light of a light (null: none, or not a light).
NodeHeader* Light_GetLinkSource(const NodeHeader* light);
