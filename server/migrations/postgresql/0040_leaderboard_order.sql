-- Listings walk a board in its order (score, then who reached it first) from
-- where their page starts, instead of sorting the whole board for each page.
create index leaderboard_order on leaderboard_record (board_id, score desc, updated_at, account_id);
