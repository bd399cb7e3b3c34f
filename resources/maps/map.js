// The map page: a Leaflet map driven by the program with small JSON commands
// (src/maps/mapcanvas.h lists them). Texts from outside are only ever set as text.
(function () {
    'use strict';

    var map = null;
    var layers = {};

    function number(v, fallback) {
        return typeof v === 'number' && isFinite(v) ? v : fallback;
    }

    function bounds(c) {
        return L.latLngBounds([number(c.south, 0), number(c.west, 0)], [number(c.north, 0), number(c.east, 0)]);
    }

    function labelElement(label) {
        var el = document.createElement('span');
        if (label.bold) {
            var b = document.createElement('b');
            b.textContent = String(label.bold);
            el.appendChild(b);
        }
        el.appendChild(document.createTextNode(String(label.text || '')));
        return el;
    }

    function styleLabel(tooltip, style) {
        var el = tooltip && tooltip.getElement();
        if (!el || !style)
            return;
        if (typeof style.background === 'string')
            el.style.backgroundColor = style.background;
        if (typeof style.border === 'string')
            el.style.borderColor = style.border;
        if (typeof style.color === 'string')
            el.style.color = style.color;
        if (typeof style.fontSize === 'number')
            el.style.fontSize = style.fontSize + 'px';
    }

    var ops = {
        init: function (c) {
            map = L.map('map', {zoomControl: true}).setView([number(c.lat, 0), number(c.lng, 0)], number(c.zoom, 10));
            map.attributionControl.setPrefix(false);
            var tiles = {
                maxZoom: 19,
                errorTileUrl: c.blankTile,
                attribution: String(c.attribution || '')
            };
            if (c.subdomains)
                tiles.subdomains = String(c.subdomains);
            var tileLayer = L.tileLayer(c.tileUrl || c.blankTile, tiles).addTo(map);
            // Tiles that cannot be loaded leave blank squares: the map says why, once.
            tileLayer.once('tileerror', function () {
                var notice = document.createElement('div');
                notice.className = 'quillet-notice';
                notice.textContent = 'The map tiles could not be loaded; places and routes are drawn without them.';
                document.body.appendChild(notice);
            });
            layers.markers = L.layerGroup().addTo(map);
            layers.polylines = L.layerGroup().addTo(map);
            layers.polygons = L.layerGroup().addTo(map);
        },
        marker: function (c) {
            var m = L.marker([number(c.lat, 0), number(c.lng, 0)], {
                title: String(c.title || ''),
                draggable: !!c.draggable
            });
            m.addTo(layers.markers);
            if (c.drop && m.getElement())
                m.getElement().classList.add('quillet-drop');
            if (c.label) {
                m.bindTooltip(labelElement(c.label), {permanent: true, direction: 'auto', className: 'quillet-label'});
                styleLabel(m.getTooltip(), c.labelStyle);
            }
        },
        pan: function (c) {
            map.panTo([number(c.lat, 0), number(c.lng, 0)]);
        },
        fitBounds: function (c) {
            map.fitBounds(bounds(c));
        },
        route: function (c) {
            var points = Array.isArray(c.points) ? c.points : [];
            L.polyline(points, {weight: 5}).addTo(layers.polylines);
        },
        circle: function (c) {
            L.circle([number(c.lat, 0), number(c.lng, 0)], {
                radius: Math.max(0, number(c.radius, 0)),
                fillOpacity: number(c.fillOpacity, 0.2),
                weight: number(c.weight, 3)
            }).addTo(layers.polygons);
        },
        rectangle: function (c) {
            L.rectangle(bounds(c), {
                fillOpacity: number(c.fillOpacity, 0.2),
                weight: number(c.weight, 3),
                opacity: number(c.opacity, 1)
            }).addTo(layers.polygons);
        },
        clear: function (c) {
            (Array.isArray(c.layers) ? c.layers : []).forEach(function (name) {
                if (layers.hasOwnProperty(name))
                    layers[name].clearLayers();
            });
        }
    };

    window.quilletMap = {
        run: function (c) {
            if (!c || !ops.hasOwnProperty(c.op) || (!map && c.op !== 'init'))
                return false;
            ops[c.op](c);
            return true;
        },
        // What is drawn, for checks.
        counts: function () {
            var count = function (name) { return layers[name] ? layers[name].getLayers().length : 0; };
            var tiles = document.querySelectorAll('img.leaflet-tile-loaded');
            return {
                markers: count('markers'),
                polylines: count('polylines'),
                polygons: count('polygons'),
                labels: document.querySelectorAll('.quillet-label').length,
                notices: document.querySelectorAll('.quillet-notice').length,
                tilesLoaded: tiles.length,
                zoom: map ? map.getZoom() : -1
            };
        }
    };
})();
