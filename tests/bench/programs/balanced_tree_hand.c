/* balanced_tree_hand.c: the algorithm of balanced_tree.kdr written by hand
   in C: a persistent red-black search tree (an insertion copies the path
   to the new key), 150,000 insertions and twice as many look-ups. */
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>

/* Builds a persistent red-black search tree from pseudo-random keys, then counts look-ups that
   succeed. Insertion descends recursively and rebuilds the path on the way back, so untouched
   subtrees are shared between the old and new trees and no node changes once filled. */
enum colour { RED, BLACK };

typedef struct node {
  enum colour c;
  struct node *left;
  uint32_t key;
  struct node *right;
} *tree;

static tree node (enum colour c, tree left, uint32_t key, tree right)
{
  tree n = malloc (sizeof *n);
  if (n == NULL)
    abort ();
  n->c = c;
  n->left = left;
  n->key = key;
  n->right = right;
  return n;
}

static int is_red (tree t)
{
  return t != NULL && t->c == RED;
}

/* A red node with a red child passes through unchanged; the black node above it then matches one
   of four shapes and becomes a red node with two black children, keeping key order and black
   height. */
static tree balance (enum colour c, tree l, uint32_t k, tree r)
{
  if (c == BLACK) {
    if (is_red (l) && is_red (l->left))
      return node (RED, node (BLACK, l->left->left, l->left->key,
                              l->left->right),
                   l->key, node (BLACK, l->right, k, r));
    if (is_red (l) && is_red (l->right))
      return node (RED, node (BLACK, l->left, l->key, l->right->left),
                   l->right->key, node (BLACK, l->right->right, k, r));
    if (is_red (r) && is_red (r->left))
      return node (RED, node (BLACK, l, k, r->left->left), r->left->key,
                   node (BLACK, r->left->right, r->key, r->right));
    /* Inserting 1, 2, 3 arrives here with black 1, red 2, red 3: the result is red 2 over black 1
       and black 3. */
    if (is_red (r) && is_red (r->right))
      return node (RED, node (BLACK, l, k, r->left), r->key,
                   node (BLACK, r->right->left, r->right->key,
                         r->right->right));
  }
  return node (c, l, k, r);
}

static tree ins (uint32_t k, tree t)
{
  if (t == NULL)
    return node (RED, NULL, k, NULL);
  if (k < t->key)
    return balance (t->c, ins (k, t->left), t->key, t->right);
  if (k > t->key)
    return balance (t->c, t->left, t->key, ins (k, t->right));
  /* A duplicate key adds no node, though its ancestors are still copied. */
  return t;
}

static tree insert_key (uint32_t k, tree t)
{
  tree n = ins (k, t);
  /* The root may come back red, so it is copied as black; ins never returns NULL. */
  return node (BLACK, n->left, n->key, n->right);
}

static int member (uint32_t k, tree t)
{
  while (t != NULL) {
    if (k < t->key)
      t = t->left;
    else if (k > t->key)
      t = t->right;
    else
      return 1;
  }
  return 0;
}

static uint32_t run (uint32_t n, uint32_t seed)
{
  tree t = NULL;
  uint32_t i, s = seed, found = 0;
  for (i = 0; i < n; i++) {
    s = s * 1664525u + 1013904223u;
    t = insert_key (s / 256u, t);
  }
  /* Restarting from the seed replays the inserted keys, so the first look-up of each pair
     succeeds. */
  s = seed;
  for (i = 0; i < n; i++) {
    s = s * 1664525u + 1013904223u;
    if (member (s / 256u, t))
      found++;
    if (member (s / 256u + 1, t))
      found++;
  }
  return found;
}

int main (void)
{
  printf ("\"G !%u\"\n", (unsigned) run (150000, 5));
  return 0;
}
