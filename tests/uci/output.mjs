// What a GUI may rely on in the lines a search prints: the exact line formats, the order of the
// lines, and that every move shown is legal where it is shown. checkSearch() takes the lines of
// one search (from the go command up to its bestmove) and asserts all of it.
import assert from 'node:assert/strict';
import { Chess } from 'chess.js';

const MOVE = '[a-h][1-8][a-h][1-8][nbrq]?';

// Every line a search may print, anchored on the whole line. With tables loaded the lines with
// node counts also carry tbhits.
export const FORMATS = {
  depth: /^info depth (\d+)$/,
  summary: /^info depth (\d+) seldepth (\d+) time (\d+) nodes (\d+) nps (\d+)(?: tbhits \d+)?$/,
  multipv: new RegExp(
    '^info multipv (\\d+) depth (\\d+) seldepth (\\d+) score (cp|mate) (-?\\d+)(?: wdl \\d+ \\d+ \\d+)?' +
      `( upperbound| lowerbound)? time (\\d+) nodes (\\d+)(?: tbhits \\d+)? pv (${MOVE}(?: ${MOVE})*)$`),
  currmove: new RegExp(`^info currmove (${MOVE}) currmovenumber (\\d+)$`),
  clock: /^info time (\d+) nodes (\d+) nps (\d+)(?: tbhits \d+)? cpuload (\d+)$/,
  hashfull: /^info hashfull (\d+)$/,
  // A position without a legal move: the game's result (mated or a draw), then "(none)".
  gameOver: /^info depth 0 score (mate 0|cp 0)(?: wdl (\d+) (\d+) (\d+))?$/,
  bestmove: new RegExp(`^bestmove (${MOVE}|\\(none\\))(?: ponder (${MOVE}))?$`),
};

// Classifies one line: { kind, m } with the regex match, or null for a line of no known format.
export function classify(line) {
  for (const [kind, re] of Object.entries(FORMATS)) {
    const m = re.exec(line);
    if (m) return { kind, m };
  }
  return null;
}

// Plays coordinate moves on a chess.js game; throws with a readable message on an illegal one.
export function play(chess, moves, context = '') {
  for (const mv of moves) {
    let m = null;
    try {
      m = chess.move({ from: mv.slice(0, 2), to: mv.slice(2, 4), promotion: mv[4] });
    } catch {
      m = null;  // the library refuses an illegal move by throwing
    }
    // It also takes a promotion letter on a move that is no promotion: that is no legal text.
    const legal = m !== null && (m.promotion || '') === (mv[4] || '');
    if (m !== null && !legal) chess.undo();
    assert.ok(legal, `${mv} is not legal in ${chess.fen()} ${context}`);
  }
  return chess;
}

export function legalMoves(fen) {
  return new Chess(fen).moves({ verbose: true }).map((m) => m.from + m.to + (m.promotion || ''));
}

// Checks the lines of one search started in fen and returns what it found:
// { depths, lastSummary, best, ponder, final, multipv, currmoves, clocks }.
// multipv: the MultiPV value in force (the number of lines shown is at most the legal moves).
// limited: a search under UCI_LimitStrength, whose report starts with the lines as they ended,
// the best of the others first (multipv 2, 3, ...) and the played line last, as multipv 1; it
// is returned as played: [{ index, depth, score, nodes, time, pv }] in the order printed.
export function checkSearch(fen, lines, { multipv = 1, limited = false, anyBest = false } = {}) {
  if (limited) return checkLimited(fen, lines, multipv);
  const legal = legalMoves(fen);
  const shownLines = Math.min(Math.max(1, Math.min(multipv, 10)), Math.max(1, legal.length));
  const text = () => lines.join('\n');
  const parsed = lines.map((line) => {
    const c = classify(line);
    assert.ok(c, `a line of no known format: ${JSON.stringify(line)}\n${text()}`);
    return c;
  });
  const n = parsed.length;
  assert.ok(n >= 3, text());
  assert.equal(parsed[n - 3].kind, 'clock', `the report starts with the clock line\n${text()}`);
  assert.equal(parsed[n - 2].kind, 'hashfull', text());
  assert.equal(parsed[n - 1].kind, 'bestmove', text());
  for (const p of parsed.slice(0, n - 1)) assert.notEqual(p.kind, 'bestmove', text());

  const result = { depths: [], lastSummary: null, multipv: [], currmoves: [], clocks: [] };
  let depth = 0;          // iteration in progress
  let block = [];         // the multipv rows printed together
  let lastTime = -1;      // times and node counts never go back (rows of other lines aside)
  let lastNodes = -1;
  let sawCurrmove = false;
  const monotone = (time, nodes, line) => {
    assert.ok(time >= lastTime && nodes >= lastNodes, `time or nodes went back at ${line}\n${text()}`);
    lastTime = time;
    lastNodes = nodes;
    if (sawCurrmove) assert.ok(time >= 1000, `currmove was shown before the first second: ${line}`);
  };
  const rate = (time, nodes, nps, line) => {
    if (time <= 999) assert.equal(nps, 0, `nps within the first second: ${line}`);
    if (time >= 1001) {
      const expected = (nodes * 1000) / time;
      assert.ok(Math.abs(nps - expected) <= expected * 0.01 + 1, `nps is nodes per second: ${line}`);
    }
  };
  const closeBlock = () => {
    if (block.length === 0) return;
    assert.equal(block.length, shownLines, `a multipv block shows every line\n${block.join('\n')}`);
    result.multipv.push(block);
    block = [];
  };

  parsed.forEach(({ kind, m }, i) => {
    const line = lines[i];
    if (kind !== 'multipv' || m[1] === '1') closeBlock();
    switch (kind) {
      case 'depth': {
        const d = Number(m[1]);
        assert.equal(d, depth + 1, `iterations go up one ply at a time: ${line}\n${text()}`);
        assert.ok(d <= 63, line);
        depth = d;
        result.depths.push(d);
        break;
      }
      case 'summary': {
        const d = Number(m[1]);
        assert.equal(d, depth, `the depth summary closes the iteration in progress: ${line}`);
        assert.ok(result.lastSummary === null || result.lastSummary.depth < d, `one summary a depth: ${line}`);
        const [time, nodes, nps] = [Number(m[3]), Number(m[4]), Number(m[5])];
        monotone(time, nodes, line);
        rate(time, nodes, nps, line);
        result.lastSummary = { depth: d, seldepth: Number(m[2]), time, nodes };
        break;
      }
      case 'multipv': {
        const row = {
          index: Number(m[1]), depth: Number(m[2]), seldepth: Number(m[3]), kind: m[4],
          score: Number(m[5]), bound: (m[6] || '').trim(), time: Number(m[7]), nodes: Number(m[8]),
          pv: m[9].split(' '), wdl: / wdl (\d+) (\d+) (\d+) /.exec(line)?.slice(1).map(Number) ?? null,
        };
        assert.equal(row.index, block.length + 1, `multipv rows are numbered from 1: ${line}\n${text()}`);
        if (row.wdl) assert.equal(row.wdl[0] + row.wdl[1] + row.wdl[2], 1000, `wdl permille sum to 1000: ${line}`);
        block.push(line);
        if (shownLines === 1) monotone(row.time, row.nodes, line);
        // A book move is shown without an iteration; otherwise rows show this iteration or,
        // for lines not yet searched again, the one before.
        if (depth === 0) {
          assert.deepEqual([row.depth, row.seldepth, row.score, row.nodes], [1, 0, 1, 0], line);
        } else if (shownLines === 1) {
          assert.equal(row.depth, depth, line);
        } else {
          assert.ok(row.depth === depth || row.depth === depth - 1, line);
        }
        if (row.kind === 'mate') {
          assert.notEqual(row.score, 0, line);
        } else {
          assert.ok(Math.abs(row.score) <= 30000, line);
        }
        const chess = play(new Chess(fen), row.pv, `(pv of ${line})`);
        // A mate line shown in full ends in mate.
        if (row.kind === 'mate' && row.bound === '') {
          const plies = row.score > 0 ? 2 * row.score - 1 : -2 * row.score;
          if (row.pv.length === plies) assert.ok(chess.isCheckmate(), `the mate line ends in mate: ${line}`);
          assert.ok(row.pv.length <= plies, `a mate line is no longer than the mate: ${line}`);
        }
        result.lastRow = row;
        break;
      }
      case 'currmove': {
        assert.ok(legal.includes(m[1]), `currmove ${m[1]} is a root move: ${line}`);
        const number = Number(m[2]);
        assert.ok(number >= 1 && number <= legal.length, line);
        assert.ok(depth >= 1, line);
        sawCurrmove = true;
        result.currmoves.push(line);
        break;
      }
      case 'clock': {
        const [time, nodes, nps, load] = [Number(m[1]), Number(m[2]), Number(m[3]), Number(m[4])];
        monotone(time, nodes, line);
        rate(time, nodes, nps, line);
        assert.ok(load <= 1000, line);
        if (i < n - 3) {
          assert.equal(parsed[i + 1]?.kind, 'hashfull', `the clock line comes with hashfull: ${line}`);
          assert.ok(time >= 1000, `the clock line comes after the first second: ${line}`);
          result.clocks.push(time);
        }
        if (i === n - 3) result.final = { time, nodes, nps, cpuload: load };
        break;
      }
      case 'hashfull':
        assert.ok(Number(m[1]) <= 1000, line);
        assert.equal(parsed[i - 1]?.kind, 'clock', `hashfull follows a clock line: ${line}`);
        break;
      case 'gameOver':
        result.gameOver = { score: m[1], wdl: m[2] ? [m[2], m[3], m[4]].map(Number) : null };
        break;
      case 'bestmove':
        result.best = m[1];
        result.ponder = m[2] ?? null;
        break;
      default:
        break;
    }
  });
  for (let i = 1; i < result.clocks.length; i++) {
    assert.ok(result.clocks[i] - result.clocks[i - 1] >= 1000, `one clock line a second: ${result.clocks}`);
  }

  if (legal.length === 0) {
    assert.equal(result.best, '(none)', 'no legal move: bestmove (none)');
    assert.equal(result.ponder, null);
    assert.equal(result.multipv.length, 0, text());
    assert.equal(result.depths.length, 0, text());
    // The one score line gives the result: mated, or a draw by stalemate.
    assert.equal(parsed.filter((p) => p.kind === 'gameOver').length, 1, text());
    assert.equal(result.gameOver.score, new Chess(fen).inCheck() ? 'mate 0' : 'cp 0', text());
    return result;
  }
  assert.equal(result.gameOver, undefined, `a position with legal moves is no finished game\n${text()}`);
  assert.ok(legal.includes(result.best), `bestmove ${result.best} is legal in ${fen}`);
  if (result.ponder) play(new Chess(fen), [result.best, result.ponder], '(bestmove and ponder)');
  assert.ok(result.multipv.length > 0, `a search shows at least one line\n${text()}`);
  const lastBlock = result.multipv.at(-1).map((l) => classify(l).m[9].split(' '));
  if (anyBest) {
    // The caller checks the move.
  } else if (shownLines === 1) {
    // The move reported is the first move of the line shown last; its second move is the
    // move to ponder on.
    const pv = lastBlock[0];
    assert.equal(result.best, pv[0], text());
    assert.equal(result.ponder, pv.length >= 2 ? pv[1] : null, text());
  } else {
    assert.ok(lastBlock.some((pv) => pv[0] === result.best), text());
  }
  return result;
}

// Sends a go command and returns the lines up to and including bestmove.
export async function searchLines(e, goLine, ms = 20000) {
  e.send(goLine);
  return e.readUntil(/^bestmove /, ms);
}

function checkLimited(fen, lines, multipv) {
  const legal = legalMoves(fen);
  const shownLines = Math.min(Math.max(1, Math.min(multipv, 10)), Math.max(1, legal.length));
  const n = lines.length;
  const first = legal.length === 0 ? n - 3 : n - 3 - shownLines;
  const block = lines.slice(first, n - 3);
  const result = checkSearch(fen, [...lines.slice(0, first), ...lines.slice(n - 3)],
    { multipv, anyBest: true });
  if (legal.length === 0) return result;
  const text = () => lines.join('\n');
  const played = block.map((l) => {
    const m = classify(l).m;
    const v = Number(m[5]);
    const score = m[4] === 'mate' ? (v > 0 ? 100000 - v : -100000 - v) : v;  // mates beyond any cp
    return { index: Number(m[1]), depth: Number(m[2]), score, time: Number(m[7]),
      nodes: Number(m[8]), pv: m[9].split(' ') };
  });
  // The best of the other lines, then the played one: 2, 3, ..., 1.
  assert.deepEqual(played.map((r) => r.index),
    [...Array.from({ length: shownLines - 1 }, (_, i) => i + 2), 1], `the played lines\n${text()}`);
  for (const r of played) {
    play(new Chess(fen), r.pv, `(pv of the played lines)`);
    assert.deepEqual([r.time, r.nodes], [result.final.time, result.final.nodes], text());
  }
  const others = played.slice(0, -1).map((r) => r.score);
  assert.deepEqual(others, [...others].sort((a, b) => b - a), `the other lines best first\n${text()}`);
  const mine = played.at(-1).pv;
  assert.equal(result.best, mine[0], text());
  assert.equal(result.ponder, mine.length >= 2 ? mine[1] : null, text());
  assert.ok(!played.slice(0, -1).some((r) => r.pv[0] === mine[0]), text());
  result.played = played;
  return result;
}
