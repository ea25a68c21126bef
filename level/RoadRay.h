#pragma once
// Rays against the road: the physics world's terrain mesh, the ground the
// cars drive on. The cells under the ray are visited from the origin on, and
// each triangle filed in them is tested once.

class CPRayQuery;
class CPTerrainGrid;

// True when the ray meets a terrain triangle within the query's length; the
// length then becomes the distance of the nearest such hit and the hit plane
// that triangle's plane. A ray that is not finite meets nothing.
bool CrossRoad(const CPTerrainGrid& road, CPRayQuery& query);
