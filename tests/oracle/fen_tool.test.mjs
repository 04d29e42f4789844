// Random games played by chess.js, a rules library written elsewhere, are replayed move by move
// with `osprel-tool fen`, which plays them with the engine's own move making: the position it
// reaches must be the one chess.js reaches. Moves that are not legal must stop the replay.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { spawnSync } from 'node:child_process';
import { Chess } from 'chess.js';
import { Chess as Chess960 } from 'chessops/chess';
import { makeFen, parseFen } from 'chessops/fen';
import { makeUci } from 'chessops/util';
import { chess960Fen } from '../match/match.mjs';

const TOOL =
  process.env.OSPREL_TOOL || new URL('../../build/osprel-tool', import.meta.url).pathname;

// A small deterministic generator, so a failure can be replayed.
function rng(seed) {
  let s = seed >>> 0;
  return () => {
    s = (s * 1664525 + 1013904223) >>> 0;
    return s / 2 ** 32;
  };
}

function run(args) {
  const r = spawnSync(TOOL, ['fen', ...args], { encoding: 'utf8', timeout: 10000 });
  const lines = r.stdout.trimEnd().split('\n');
  const last = lines[lines.length - 1];
  assert.match(last, /^fen /, `no fen line from osprel-tool fen ${args.join(' ')}: ${r.stderr}`);
  return { status: r.status, lines, fen: last.slice(4) };
}

// The engine keeps an en-passant square whenever an enemy pawn stands beside the pawn that has
// just double-stepped; chess.js only when the capture is also legal. Work out the engine's rule
// from the last move so the two can be compared.
function engineEnPassant(chess) {
  const last = chess.history({ verbose: true }).at(-1);
  if (!last || last.piece !== 'p' || Math.abs(Number(last.to[1]) - Number(last.from[1])) !== 2)
    return '-';
  const enemy = last.color === 'w' ? 'b' : 'w';
  for (const df of [-1, 1]) {
    const file = String.fromCharCode(last.to.charCodeAt(0) + df);
    if (file < 'a' || file > 'h') continue;
    const man = chess.get(file + last.to[1]);
    if (man && man.type === 'p' && man.color === enemy) {
      return last.to[0] + (last.color === 'w' ? '3' : '6');
    }
  }
  return '-';
}

function expectedFen(chess) {
  const f = chess.fen().split(' ');
  const ep = engineEnPassant(chess);
  if (f[3] !== '-') assert.equal(ep, f[3], 'chess.js keeps an en-passant square the engine drops');
  return [f[0], f[1], f[2], ep, f[4], '1'].join(' ');
}

test('random games replayed with the engine reach the positions chess.js reaches', () => {
  const random = rng(20261220);
  let plies = 0;
  let checks = 0;
  for (let game = 0; game < 40; game++) {
    const chess = new Chess();
    const moves = [];
    while (!chess.isGameOver() && moves.length < 300) {
      // SAN lists are far cheaper to ask chess.js for than verbose ones; a capture has an x in
      // its SAN, a promotion an equals sign.
      const legal = chess.moves();
      // Prefer captures and promotions now and then, so that games reach endings with
      // promotions instead of shuffling.
      const sharp = legal.filter((m) => m.includes('x') || m.includes('='));
      const pool = sharp.length > 0 && random() < 0.4 ? sharp : legal;
      const m = chess.move(pool[Math.floor(random() * pool.length)]);
      moves.push(m.lan);
      plies++;
      if (moves.length % 25 === 0 || chess.isGameOver() || moves.length === 300) {
        const r = run(['startpos', ...moves]);
        assert.equal(r.status, 0, `game ${game}: ${r.lines[0]}`);
        assert.equal(r.fen, expectedFen(chess), `game ${game} after ${moves.join(' ')}`);
        checks++;
      }
    }
  }
  assert.ok(plies > 4000, `only ${plies} plies played`);
  assert.ok(checks > 100);
});

test('a FEN given as separate fields, then moves', () => {
  const r = run(['r3k2r/8/8/8/8/8/8/R3K2R', 'w', 'KQkq', '-', '0', '1', 'e1c1', 'e8g8']);
  assert.equal(r.status, 0);
  assert.equal(r.fen, 'r4rk1/8/8/8/8/8/8/2KR3R w - - 2 1');
});

test('the replay stops at the first move it cannot play and says why', () => {
  const cases = [
    [['startpos', 'e2e4', 'e7e5', 'e1e3', 'g8f6'], /move 3 "e1e3": not a legal move/],
    [['startpos', 'e2e4', 'e2e4'], /move 2 "e2e4": no black man on its origin/],
    [['startpos', 'e2e4', 'E7E5'], /move 2 "E7E5": not a move in coordinate notation/],
    [['startpos', 'e2e4', 'e7e5', 'e1g1'], /move 3 "e1g1": not a legal move/],
  ];
  const afterE4 = 'rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq - 0 1';
  const afterE5 = 'rnbqkbnr/pppp1ppp/8/4p3/4P3/8/PPPP1PPP/RNBQKBNR w KQkq - 0 1';
  for (const [args, message] of cases) {
    const r = run(args);
    assert.equal(r.status, 1, args.join(' '));
    assert.match(r.lines[0], message);
    assert.equal(r.fen, args.length === 5 || args[3] === 'e1g1' ? afterE5 : afterE4);
  }
});

// The same for Chess960 games, refereed by chessops: the tool reads the start position as
// Chess960 (its castling field names rooks by file, or its king and rooks stand off the standard
// squares), says so, plays castling as the king taking its rook, and writes X-FEN that chessops
// reads back to the same castling rooks.
test('random Chess960 games replayed with the engine reach the positions chessops reaches', () => {
  const random = rng(960);
  for (let game = 0; game < 40; game++) {
    const start = chess960Fen(Math.floor(random() * 960), game % 2 === 1);
    const pos = Chess960.fromSetup(parseFen(start).unwrap()).unwrap();
    const moves = [];
    const plies = 1 + Math.floor(random() * 60);
    for (let p = 0; p < plies && !pos.isEnd(); p++) {
      const all = [];
      for (const [from, dests] of pos.allDests()) for (const to of dests) all.push({ from, to });
      const move = all[Math.floor(random() * all.length)];
      // Promotions as queens; castling comes out of chessops as the king taking its rook.
      const piece = pos.board.get(move.from);
      if (piece.role === 'pawn' && (move.to >> 3 === 0 || move.to >> 3 === 7)) move.promotion = 'queen';
      moves.push(makeUci(move));
      pos.play(move);
    }
    const r = run([start, ...moves]);
    const where960 = () => `${start} ${moves.join(' ')}\n${r.lines.join('\n')}`;
    assert.equal(r.status, 0, `${start} ${moves.join(' ')}\n${r.lines.join('\n')}`);
    // Only an X-FEN start with the king on e1 and the rooks in the corners reads as standard.
    const back = start.split(' ')[0].split('/')[7];
    const standard = start.includes(' KQkq ') && back[0] === 'R' && back[4] === 'K' && back[7] === 'R';
    assert.equal(/^castling Chess960/.test(r.lines[0]), !standard, where960());
    const ours = parseFen(r.fen).unwrap();
    const theirs = pos.toSetup();
    const where = `${start} ${moves.join(' ')}: ${r.fen} vs ${makeFen(theirs)}`;
    assert.equal(makeFen(ours).split(' ')[0], makeFen(theirs).split(' ')[0], where);
    assert.equal(ours.turn, theirs.turn, where);
    assert.deepEqual([...ours.castlingRights], [...pos.castles.castlingRights], where);
    assert.equal(ours.halfmoves, theirs.halfmoves, where);
  }
});
