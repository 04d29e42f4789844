// Fits the win-draw-loss model of UCI_ShowWDL to the engine's own games and draws it against the
// data. The match runner's PGN gives, for each move of the engine, its score (the mover's view,
// in the move's comment as {+0.35/12 0.123s}) and the game's result; the material on the board
// before the move is the second variable.
//
//   node tests/wdl/fit.mjs [--engine NAME[,NAME...]] [--svg OUT.svg] [--previous P0,...,P4]
//                          GAMES.pgn ...
//
// NAME: the engine's name in the PGN (several, comma-separated, for self-play or two builds).
// --previous: the constants of the model in use, whose fit to the same games is printed beside
// the new one and whose curves the plot draws dashed.
//
// The model, for a score s in centipawns and material m (pawn units on the board, both sides,
// 1-3-3-5-9, x = m / 78):
//   win = 1 / (1 + exp((a(x) - s) / b(x))),  loss = 1 / (1 + exp((a(x) + s) / b(x))),
//   draw = 1 - win - loss,  a(x) = a0 + a1 x + a2 x^2,  b(x) = b0 + b1 x.
// a is the score at which a win becomes as likely as not, b how sharply it does. The constants
// are found by maximum likelihood (Nelder-Mead) and printed for search/wdl.cpp, under one
// constraint: the draw share of an even score never falls as material comes off (a / b never
// rises as x falls), as endings with less on the board are drawn more often.
import { readFileSync, writeFileSync } from 'node:fs';
import { Chess } from 'chess.js';

const VALUE = { p: 1, n: 3, b: 3, r: 5, q: 9, k: 0 };

export function material(chess) {
  let m = 0;
  for (const row of chess.board()) for (const sq of row) if (sq) m += VALUE[sq.type];
  return m;
}

export function model(p, s, m) {
  const x = m / 78;
  const a = p[0] + p[1] * x + p[2] * x * x;
  const b = Math.max(5, p[3] + p[4] * x);
  const win = 1 / (1 + Math.exp((a - s) / b));
  const loss = 1 / (1 + Math.exp((a + s) / b));
  return { win, loss, draw: Math.max(0, 1 - win - loss) };
}

// { s, m, r } per engine move with a centipawn score: r = 1 win, 0.5 draw, 0 loss for the mover.
export function samples(pgnText, engine = 'Osprel') {
  const engines = Array.isArray(engine) ? engine : [engine];
  const out = [];
  for (const game of pgnText.split(/(?=^\[Event )/m)) {
    const tag = (name) => new RegExp(`^\\[${name} "([^"]*)"\\]`, 'm').exec(game)?.[1];
    const result = tag('Result');
    if (!['1-0', '0-1', '1/2-1/2'].includes(result)) continue;
    const white = tag('White');
    const black = tag('Black');
    if (!engines.includes(white) && !engines.includes(black)) continue;
    const body = game.replace(/^\[.*\]$/gm, '');
    const tokens = body.match(/\{[^}]*\}|[^\s{}]+/g) ?? [];
    const chess = new Chess();
    let pendingMaterial = null;
    let mover = null;
    for (const t of tokens) {
      if (t.startsWith('{')) {
        const c = /^\{([+-]\d+\.\d+)\/\d+ /.exec(t);
        const name = mover === 'w' ? white : black;
        if (c && engines.includes(name) && pendingMaterial !== null) {
          const s = Math.round(parseFloat(c[1]) * 100);
          const score = result === '1/2-1/2' ? 0.5 : (result === '1-0') === (mover === 'w') ? 1 : 0;
          if (Math.abs(s) <= 1500) out.push({ s, m: pendingMaterial, r: score });
        }
        pendingMaterial = null;
        continue;
      }
      if (/^\d+\.$/.test(t) || /^(1-0|0-1|1\/2-1\/2|\*)$/.test(t)) continue;
      mover = chess.turn();
      pendingMaterial = material(chess);
      chess.move(t);
    }
  }
  return out;
}

function logLikelihood(p, data) {
  let ll = 0;
  for (const { s, m, r } of data) {
    const w = model(p, s, m);
    const q = r === 1 ? w.win : r === 0 ? w.loss : w.draw;
    ll += Math.log(Math.max(q, 1e-9));
  }
  return ll;
}

// Nelder-Mead minimisation of f from x0.
function minimise(f, x0, steps, iterations = 4000) {
  const n = x0.length;
  let simplex = [x0, ...steps.map((d, i) => x0.map((v, j) => (i === j ? v + d : v)))].map((x) => ({ x, v: f(x) }));
  for (let it = 0; it < iterations; it++) {
    simplex.sort((a, b) => a.v - b.v);
    const centroid = Array.from({ length: n }, (_, j) => simplex.slice(0, n).reduce((t, p) => t + p.x[j], 0) / n);
    const along = (t) => centroid.map((c, j) => c + t * (simplex[n].x[j] - c));
    const reflected = along(-1);
    const fr = f(reflected);
    if (fr < simplex[0].v) {
      const expanded = along(-2);
      const fe = f(expanded);
      simplex[n] = fe < fr ? { x: expanded, v: fe } : { x: reflected, v: fr };
    } else if (fr < simplex[n - 1].v) {
      simplex[n] = { x: reflected, v: fr };
    } else {
      const contracted = along(0.5);
      const fc = f(contracted);
      if (fc < simplex[n].v) simplex[n] = { x: contracted, v: fc };
      else simplex = simplex.map((p, i) => (i === 0 ? p : { x: p.x.map((v, j) => simplex[0].x[j] + 0.5 * (v - simplex[0].x[j])), v: 0 }))
        .map((p, i) => (i === 0 ? p : { x: p.x, v: f(p.x) }));
    }
  }
  simplex.sort((a, b) => a.v - b.v);
  return simplex[0].x;
}

// How far the draw share of an even score falls anywhere as material comes off: 0 when it never
// does. The share rises with a / b, so a / b must not rise with x.
export function drawShareFall(p) {
  let fall = 0;
  for (let x = 0; x < 1; x += 0.02) {
    const ratio = (y) => (p[0] + p[1] * y + p[2] * y * y) / Math.max(5, p[3] + p[4] * y);
    fall += Math.max(0, ratio(x + 0.02) - ratio(x));
  }
  return fall;
}

export function fit(data) {
  const penalised = (p) => -logLikelihood(p, data) + 1e6 * drawShareFall(p);
  // Restarts from the last best point: the simplex shrinks early against the constraint.
  let p = [150, 0, 0, 100, 40];
  for (let round = 0; round < 4; round++) p = minimise(penalised, p, [50, 50, 50, 20, 20]);
  return p;
}

const BINS = [['material up to 30', 0, 30], ['material 31 to 55', 31, 55], ['material 56 and more', 56, 78]];

// Three panels, one per material range: the data's win and loss shares per score bin (dots,
// area by count) against the model at the range's mean material (lines).
export function plot(p, data, previous = null) {
  const W = 300, H = 240, pad = 40, smin = -600, smax = 600;
  const X = (s) => pad + ((s - smin) / (smax - smin)) * (W - 2 * pad);
  const Y = (q) => H - pad + -q * (H - 2 * pad);
  const parts = [];
  BINS.forEach(([title, lo, hi], k) => {
    const ox = k * W;
    const sub = data.filter((d) => d.m >= lo && d.m <= hi);
    const mean = sub.length ? sub.reduce((t, d) => t + d.m, 0) / sub.length : (lo + hi) / 2;
    const g = [`<g transform="translate(${ox},0)">`];
    g.push(`<text x="${W / 2}" y="18" text-anchor="middle" font-size="13">${title} (${sub.length} moves)</text>`);
    g.push(`<rect x="${pad}" y="${pad}" width="${W - 2 * pad}" height="${H - 2 * pad}" fill="none" stroke="#888"/>`);
    for (const s of [-600, -300, 0, 300, 600]) {
      g.push(`<text x="${X(s)}" y="${H - pad + 14}" text-anchor="middle" font-size="10">${s}</text>`);
    }
    for (const q of [0, 0.5, 1]) g.push(`<text x="${pad - 4}" y="${Y(q) + 3}" text-anchor="end" font-size="10">${q}</text>`);
    for (const [key, colour] of [['win', '#2a7d2a'], ['loss', '#b22222'], ['draw', '#4060c0']]) {
      const curve = (q) => {
        const pts = [];
        for (let s = smin; s <= smax; s += 10) pts.push(`${X(s).toFixed(1)},${Y(model(q, s, mean)[key]).toFixed(1)}`);
        return pts.join(' ');
      };
      g.push(`<polyline points="${curve(p)}" fill="none" stroke="${colour}" stroke-width="1.5"/>`);
      if (previous) {
        g.push(`<polyline points="${curve(previous)}" fill="none" stroke="${colour}" stroke-width="1" stroke-dasharray="4 3"/>`);
      }
      for (let s = smin; s < smax; s += 50) {
        const bin = sub.filter((d) => d.s >= s && d.s < s + 50);
        if (bin.length < 10) continue;
        const share = bin.filter((d) => (key === 'win' ? d.r === 1 : key === 'loss' ? d.r === 0 : d.r === 0.5)).length / bin.length;
        const r = Math.min(6, 1 + Math.sqrt(bin.length) / 6);
        g.push(`<circle cx="${X(s + 25).toFixed(1)}" cy="${Y(share).toFixed(1)}" r="${r.toFixed(1)}" fill="${colour}" fill-opacity="0.5"/>`);
      }
    }
    g.push(`<text x="${W / 2}" y="${H - 6}" text-anchor="middle" font-size="10">score (cp, mover's view)</text>`);
    g.push('</g>');
    parts.push(g.join('\n'));
  });
  const legend = `<text x="10" y="${H + 14}" font-size="11">dots: share of wins (green), draws (blue), losses (red) in the engine's games per 50 cp; lines: the model at the range's mean material${previous ? '; dashed: the model before' : ''}</text>`;
  return `<svg xmlns="http://www.w3.org/2000/svg" width="${3 * W}" height="${H + 24}" font-family="sans-serif">\n<rect width="100%" height="100%" fill="white"/>\n${parts.join('\n')}\n${legend}\n</svg>\n`;
}

function main() {
  const args = process.argv.slice(2);
  let engine = 'Osprel';
  let svg = null;
  let previous = null;
  const files = [];
  for (let i = 0; i < args.length; i++) {
    if (args[i] === '--engine') engine = args[++i].split(',');
    else if (args[i] === '--svg') svg = args[++i];
    else if (args[i] === '--previous') previous = args[++i].split(',').map(Number);
    else files.push(args[i]);
  }
  const data = files.flatMap((f) => samples(readFileSync(f, 'utf8'), engine));
  if (data.length === 0) throw new Error('no scored moves of the engine in the games');
  const p = fit(data);
  const games = files.reduce((n, f) => n + (readFileSync(f, 'utf8').match(/^\[Event /gm) ?? []).length, 0);
  console.log(`${data.length} scored moves from ${games} games`);
  console.log(`a(x) = ${p[0].toFixed(2)} + ${p[1].toFixed(2)} x + ${p[2].toFixed(2)} x^2, b(x) = ${p[3].toFixed(2)} + ${p[4].toFixed(2)} x`);
  console.log(`constexpr double WdlParams[5] = {${p.map((v) => v.toFixed(2)).join(', ')}};`);
  console.log(`mean log-likelihood ${(logLikelihood(p, data) / data.length).toFixed(4)}`);
  if (previous) {
    console.log(`the model before: mean log-likelihood ${(logLikelihood(previous, data) / data.length).toFixed(4)}` +
      `, draw share of an even score falls by ${drawShareFall(previous).toFixed(3)} (a / b) somewhere as material comes off`);
  }
  for (const m of [0, 10, 20, 40, 60, 78]) {
    const q = model(p, 0, m);
    console.log(`material ${String(m).padStart(2)}: even score ${(1000 * q.win).toFixed(0)} ${(1000 * q.draw).toFixed(0)} ${(1000 * q.loss).toFixed(0)}`);
  }
  if (svg) writeFileSync(svg, plot(p, data, previous));
}

if (process.argv[1] && import.meta.url === new URL(`file://${process.argv[1]}`).href) main();
